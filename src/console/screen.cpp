#include "console/screen.hpp"

namespace nutrilog {

void Screen::clear() { cells_.fill(Cell{}); }

std::string Screen::text(int line, int column, int width) const {
    std::string out;
    size_t i = index(line, column);
    for (int n = 0; n < width && i < cells_.size(); ++n, ++i) out.push_back(static_cast<char>(cells_[i].ch));
    return out;
}

}  // namespace nutrilog
