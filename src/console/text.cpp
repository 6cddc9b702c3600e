#include "console/text.hpp"

namespace nutrilog {

std::string fit(std::string_view text, std::size_t width) {
    std::string s(text.substr(0, width));
    s.resize(width, ' ');
    return s;
}

}  // namespace nutrilog
