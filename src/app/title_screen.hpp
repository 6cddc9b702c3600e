#pragma once

#include "console/console.hpp"

namespace nutrilog {

// The title-and-menu screen (it has no variable content).
void show_title_and_menu(Console& console);
// The screen left behind by Q.
void show_closing_screen(Console& console);
// The three-line box shown when CALORIE.DAT cannot be opened.
void show_start_error_box(Console& console);

}  // namespace nutrilog
