// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen.hpp"

namespace nutrilog::testing {

// The text of `width` cells from (line, column).
inline std::string text_at(const Screen& s, int line, int column, int width) { return s.text(line, column, width); }

// Lines `first` to `last` of the screen, each as two lines: its text (code
// page 437 shown as UTF-8, trailing blanks dropped), then one letter per cell
// naming the cell's attribute:
//
//   on blue  B bright white  b yellow      on red     R bright white  r yellow
//   on green G bright white  g yellow      on magenta M bright white  m yellow
//            l light blue    d dark grey   on black   K bright white  k yellow
//            n white                                  . white         _ black
//   blinking * white on black  + bright white on black  ! bright white on magenta
//   # the highlight bar (black on white)   ? any other attribute
//
// Tests compare it with one raw string literal, written with lines().
std::string screen_dump(const Screen& s, int first = 1, int last = kLines);

// A raw string literal written from its second line on: `text` without its
// first character, the newline after R"(.
inline std::string lines(std::string_view text) { return std::string(text.substr(1)); }

// The text of lines 1 to 25 alone, cp437 bytes as they are, each line with
// its trailing blanks removed.
std::string screen_text(const Screen& s);

// True when every cell of line `line`, columns first..last, has attribute `attr`.
bool attrs_are(const Screen& s, int line, int first, int last, uint8_t attr);

}  // namespace nutrilog::testing
