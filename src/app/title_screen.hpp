// SPDX-License-Identifier: MIT
#pragma once

#include "console/screen.hpp"

namespace nutrilog {

// The title-and-menu screen (it has no variable content).
void draw_title_and_menu(Screen& screen);
// The screen left behind by Q.
void draw_closing_screen(Screen& screen);
// The three-line box shown when CALORIE.DAT cannot be opened.
void draw_start_error_box(Screen& screen);

}  // namespace nutrilog
