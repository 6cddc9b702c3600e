// SPDX-License-Identifier: MIT
#include "console/screen.hpp"

namespace nutrilog {

void Screen::clear() { cells_.fill(Cell{}); }

void Screen::display_at(int line, int column, std::string_view text, TextAttr attr) {
    int offset = screen_offset(line, column);
    for (char c : text) {
        if (offset < 1 || offset > kCells) break;
        at_offset(offset++) = Cell{static_cast<uint8_t>(c), attr.byte};
    }
}

void Screen::write_attributes(int start_offset, int length, std::string_view attrs, int start_pos) {
    for (int i = 0; i < length; ++i) {
        int offset = start_offset + i;
        size_t src = static_cast<size_t>(start_pos - 1 + i);
        if (offset < 1 || offset > kCells || src >= attrs.size()) break;
        at_offset(offset).attr = static_cast<uint8_t>(attrs[src]);
    }
}

std::string Screen::text(int line, int column, int width) const {
    std::string out;
    size_t i = index(line, column);
    for (int n = 0; n < width && i < cells_.size(); ++n, ++i) out.push_back(static_cast<char>(cells_[i].ch));
    return out;
}

}  // namespace nutrilog
