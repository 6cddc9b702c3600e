// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "meal/meal_context.hpp"

namespace nutrilog {

// The three 80-character help lines of the food-name prompt (lines 22 to 24)
// as the program stores them, with '*' standing for the apostrophes of the
// chain names.
std::string stored_food_name_help();
// The start-up fix-up: every '*' of the help text becomes an apostrophe.
void fix_help_apostrophes(std::string& help);

// F1 on the meal screen: asks for a food name and shows its place in the food
// database (or runs ctx.fast_food_guide for FAST); ENTER on a food hands it
// to the serving-size dialog. Returns to the meal screen. The prompt shows
// ctx.meal.food_name_help, which the program's start sets from
// stored_food_name_help() and fix_help_apostrophes(); ctx.foods must be open.
void run_food_lookup(MealContext& ctx);

}  // namespace nutrilog
