// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "console/text_attr.hpp"

namespace nutrilog {

// How a PC attribute shows on a curses terminal: curses colour numbers (0-7,
// or 8-15 for a bright foreground when the terminal has 16 colours), bold
// standing in for brightness otherwise, and blink.
struct CursesLook {
    int foreground = 7;
    int background = 0;
    bool bold = false;
    bool blink = false;
    // Colour pair number for this foreground/background (0 is white on black,
    // the terminal's default pair).
    int pair = 0;
};

// PC colour number (black 0, blue 1, green 2, cyan 3, red 4, magenta 5,
// brown 6, white 7) to the curses number of the same colour.
int pc_to_curses_colour(int pc);

CursesLook curses_look(TextAttr attr, bool sixteen_colours);

// Number of colour pairs curses_look can hand out.
int curses_pairs_needed(bool sixteen_colours);

}  // namespace nutrilog
