// SPDX-License-Identifier: MIT
#include "meal/recent_foods.hpp"

#include <algorithm>
#include <unordered_map>

#include "base/text.hpp"
#include "files/food_database.hpp"
#include "history/dated_meals.hpp"
#include "history/latest_meals.hpp"

namespace nutrilog {

std::vector<RecentFood> recent_foods(LatestMeals& file, CalendarDate today) {
    const long last = day_number(today);
    const long first = last - (kRecentDays - 1);
    const long stop_before = first - kRecentDays;
    struct Seen {
        std::size_t at;  // in `foods`, the most recent first
    };
    std::vector<RecentFood> foods;
    std::unordered_map<std::string, Seen> seen;
    const auto take = [&](const SavedMeal& meal) {
        for (const MealItem& item : meal.items()) {
            std::string name(trim_trailing_blanks(item.food_name));
            auto [where, added] = seen.try_emplace(name, Seen{foods.size()});
            if (added) foods.push_back(RecentFood{name, 0, item.ounces_hundredths});
            ++foods[where->second.at].times;
        }
    };
    bool stopped = false;
    while (true) {
        const std::vector<SavedMeal> meals = file.earlier(1);
        if (meals.empty()) break;
        const SavedMeal& meal = meals.front();
        const long day = day_number(meal.date);
        if (day < stop_before) {
            stopped = true;
            break;
        }
        if (day >= first && day <= last) take(meal);
    }
    // A meal of those days may still stand anywhere before (logged for a day
    // that was over, or under a clock set wrong): the rest of the file is
    // searched for their headers alone.
    if (stopped)
        find_dated_meals(file.path(), DayRange{date_of_day_number(first), today}, take, file.unread_bytes());
    // Stable: among foods saved as often, the one seen first (the latest) stays first.
    std::stable_sort(foods.begin(), foods.end(),
                     [](const RecentFood& a, const RecentFood& b) { return a.times > b.times; });
    return foods;
}

std::optional<Food> food_named(FoodDatabase& foods, std::string_view name) {
    const std::string key = fit(name, kFoodNameWidth);
    // The food is in the last record whose key (its first name) is not
    // above the name.
    if (foods.start(StartRelation::greater, key) == FileResult::ok) {
        foods.read_next();
        if (foods.read_previous() != FileResult::ok) return std::nullopt;
    } else if (foods.read_last() != FileResult::ok) {
        return std::nullopt;
    }
    for (int k = 1; k <= 16; ++k) {
        const Food food = foods.food(k);
        if (!food.name.empty() && trim_trailing_blanks(food.name) == trim_trailing_blanks(name)) return food;
    }
    return std::nullopt;
}

}  // namespace nutrilog
