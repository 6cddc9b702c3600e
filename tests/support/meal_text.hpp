// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/clock.hpp"
#include "history/daily_totals.hpp"
#include "history/saved_meals.hpp"

namespace nutrilog::testing {

struct Item {
    std::string_view name;
    int ounces_hundredths;
    int calories;
};

// A saved meal as the program writes it to MEALS.TXT (CR LF line ends).
std::string saved_meal_text(DateTime when, const std::vector<Item>& items);

// "date hour:minute calories items;" of each meal, in the order given: what
// two readings of a file found, to compare.
std::string meal_stamps(const std::vector<SavedMeal>& meals);

// "date meals items calories;" of each day: what two readings of a file
// added up, to compare.
std::string day_totals_text(const std::vector<DayTotal>& days);

}  // namespace nutrilog::testing
