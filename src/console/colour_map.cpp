// SPDX-License-Identifier: MIT
#include "console/colour_map.hpp"

namespace nutrilog {

int pc_to_curses_colour(int pc) {
    // curses: black 0, red 1, green 2, yellow 3, blue 4, magenta 5, cyan 6, white 7
    static constexpr int kMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kMap[pc & 7];
}

CursesLook curses_look(TextAttr attr, bool sixteen_colours) {
    CursesLook look;
    int fg = pc_to_curses_colour(attr.foreground());
    look.background = pc_to_curses_colour(attr.background());
    look.blink = attr.blink();
    int per_background = sixteen_colours ? 16 : 8;
    if (sixteen_colours && attr.highlight()) {
        fg += 8;
    } else if (attr.highlight()) {
        look.bold = true;
    }
    look.foreground = fg;
    // Pair 0 is fixed to the default white on black, so white on black and
    // black on black swap their natural numbers.
    int pair = look.background * per_background + fg;
    if (pair == 7) pair = 0;
    else if (pair == 0) pair = 7;
    look.pair = pair;
    return look;
}

int curses_pairs_needed(bool sixteen_colours) { return sixteen_colours ? 128 : 64; }

}  // namespace nutrilog
