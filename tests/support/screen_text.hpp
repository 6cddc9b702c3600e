#pragma once

#include <string>

#include "console/screen.hpp"

namespace nutrilog::testing {

// The text of `width` cells from (line, column).
inline std::string text_at(const Screen& s, int line, int column, int width) { return s.text(line, column, width); }

// The whole screen as 25 lines of text, cp437 bytes as they are, each line
// with its trailing blanks removed.
std::string screen_dump(const Screen& s);

// True when every cell of line `line`, columns first..last, has attribute `attr`.
bool attrs_are(const Screen& s, int line, int first, int last, uint8_t attr);

}  // namespace nutrilog::testing
