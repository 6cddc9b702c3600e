// SPDX-License-Identifier: MIT
#include "support/meal_text.hpp"

#include "base/text.hpp"
#include "files/meal_file.hpp"

namespace nutrilog::testing {

std::string saved_meal_text(DateTime when, const std::vector<Item>& items) {
    std::vector<MealItem> lines;
    long total = 0;
    for (const Item& item : items) {
        lines.push_back({fit(item.name, 32), item.ounces_hundredths, item.calories});
        total += item.calories;
    }
    std::string text;
    for (std::string record : saved_meal_lines(lines, total, when)) {
        record.erase(record.find_last_not_of(' ') + 1);
        text += record + "\r\n";
    }
    return text;
}

std::string meal_stamps(const std::vector<SavedMeal>& meals) {
    std::string out;
    for (const SavedMeal& m : meals)
        out += format_iso_date(m.date) + " " + std::to_string(m.hour) + ":" + std::to_string(m.minute) + " " +
               std::to_string(m.calories()) + " " + std::to_string(m.items().size()) + ";";
    return out;
}

std::string day_totals_text(const std::vector<DayTotal>& days) {
    std::string out;
    for (const DayTotal& d : days)
        out += format_iso_date(d.date) + " " + std::to_string(d.meals) + " " + std::to_string(d.items) + " " +
               std::to_string(d.calories) + ";";
    return out;
}

}  // namespace nutrilog::testing
