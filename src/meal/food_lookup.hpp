#pragma once

#include <string>

#include "meal/meal_context.hpp"

namespace nutrilog {

// The help lines of the food-name prompt as the program stores them, with
// '*' standing for the apostrophes of the chain names.
std::string stored_food_name_help();
// The start-up fix-up: every '*' of the help text becomes an apostrophe.
void fix_help_apostrophes(std::string& help);

// F1 on the meal screen: asks for a food name and shows its place in the food
// database (or opens the fast-food guide for FAST); ENTER on a food hands it
// to the serving-size dialog. Returns to the meal screen.
void run_food_lookup(MealContext& ctx);

}  // namespace nutrilog
