// SPDX-License-Identifier: MIT
#pragma once

#include "meal/meal_context.hpp"

namespace nutrilog {

// Where the meal screen shows row k of the meal table: on line 4 + k, from
// column 14 to column 66.
constexpr int meal_row_line(int row) { return 4 + row; }
inline constexpr int kMealRowColumn = 14;
inline constexpr int kMealRowWidth = 53;

// The meal builder: shows the meal and runs the action keys until ESC, which
// returns to the caller (the main menu). Every action comes back to this
// loop, which switches edit_mode off, recomputes meal_total and draws the
// whole screen from the meal table again.
void show_meal_screen(MealContext& ctx);

}  // namespace nutrilog
