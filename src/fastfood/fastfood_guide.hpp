// SPDX-License-Identifier: MIT
#pragma once

#include "meal/meal_context.hpp"

namespace nutrilog {

// FAST at the food-name prompt: the chain list, the chain's items fourteen to
// a page, ENTER handing an item to the serving-size dialog, then the offer of
// more items of the same chain. Returns to the meal screen.
void run_fast_food_guide(MealContext& ctx);

// The offer after the serving-size dialog of an item of chain `chain_number`
// (1 to 10): true when the user asks for more items of that chain, false on
// ESC (back to the meal screen).
bool fast_food_continuation(Console& console, int chain_number);

}  // namespace nutrilog
