#include "meal/food_lookup.hpp"

namespace nutrilog {

// Lets the meal screen link while the food lookup is built elsewhere: F1
// comes straight back to the meal screen. Goes when the lookup is merged.
void run_food_lookup(MealContext&) {}

}  // namespace nutrilog
