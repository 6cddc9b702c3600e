// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace nutrilog {

// One item of a meal as the files and listings see it: the row's 32-character
// name, its serving size in hundredths of an ounce and its calories (each
// held in four digits by the meal table).
struct MealLine {
    std::string food_name;
    int ounces_hundredths = 0;
    int calories = 0;
};

}  // namespace nutrilog
