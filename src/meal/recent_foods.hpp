// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/calendar.hpp"
#include "files/food.hpp"

namespace nutrilog {

class FoodDatabase;
class LatestMeals;

// How many days back the recent foods reach, today included.
inline constexpr int kRecentDays = 30;

// A food of the recent meals: its name as saved (without the blank fill),
// how many times it was saved in those days, and the serving it was last
// saved with.
struct RecentFood {
    std::string name;
    long times = 0;
    int ounces_hundredths = 0;
};

// The foods of the meals saved in the kRecentDays days up to `today`, the
// most often saved first, a tie the most recently saved first. The file is
// read from its end, one meal at a time, up to the first meal saved
// kRecentDays days before the window began (meals come in date order but
// for the odd day logged later); the rest of the file is only searched for
// the headers of meals of the window, so that a meal of those days saved
// out of order anywhere is counted too.
std::vector<RecentFood> recent_foods(LatestMeals& file, CalendarDate today);

// The database's food named `name` exactly, or nothing.
std::optional<Food> food_named(FoodDatabase& foods, std::string_view name);

}  // namespace nutrilog
