#pragma once

#include "meal/meal_context.hpp"

namespace nutrilog {

// The meal builder: shows the meal and runs the action keys until ESC, which
// returns to the caller (the main menu). Every action comes back to this loop.
void show_meal_screen(MealContext& ctx);

// One entry of the meal screen without the key wait: switches edit_mode off,
// recomputes meal_total and draws the whole screen from the meal table.
void draw_meal_screen(MealContext& ctx);

}  // namespace nutrilog
