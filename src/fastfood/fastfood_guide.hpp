#pragma once

#include "meal/meal_context.hpp"

namespace nutrilog {

// FAST at the food-name prompt: the chain list, the chain's items fourteen to
// a page, ENTER handing an item to the serving-size dialog, then the offer of
// more items of the same chain. Returns to the meal screen.
void run_fast_food_guide(MealContext& ctx);

}  // namespace nutrilog
