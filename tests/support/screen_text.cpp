#include "support/screen_text.hpp"

namespace nutrilog::testing {

std::string screen_dump(const Screen& s) {
    std::string out;
    for (int line = 1; line <= kLines; ++line) {
        std::string text = s.line_text(line);
        text.erase(text.find_last_not_of(' ') + 1);
        out += text;
        out += '\n';
    }
    return out;
}

bool attrs_are(const Screen& s, int line, int first, int last, uint8_t attr) {
    for (int c = first; c <= last; ++c)
        if (s.at(line, c).attr != attr) return false;
    return true;
}

}  // namespace nutrilog::testing
