// SPDX-License-Identifier: MIT
#include "history/daily_totals.hpp"

#include <algorithm>

namespace nutrilog {

namespace {

const long kFirstWindowNumber = day_number(kFirstWindowDay);
const long kWindowDays = day_number(kLastWindowDay) - kFirstWindowNumber + 1;

}  // namespace

DailyTotals::DailyTotals() : slots_(static_cast<std::size_t>(kWindowDays)) {}

void DailyTotals::add_day(const DayTotal& day) {
    const long index = day_number(day.date) - kFirstWindowNumber;
    if (index < 0 || index >= kWindowDays) return;
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    slot.meals += day.meals;
    slot.items += day.items;
    slot.calories += day.calories;
}

void DailyTotals::add(const SavedMeal& meal) {
    if (!any_added_ || meal.date != last_date_) {
        const long index = day_number(meal.date) - kFirstWindowNumber;
        last_date_ = meal.date;
        last_index_ = index < 0 || index >= kWindowDays ? -1 : index;
        any_added_ = true;
    }
    if (last_index_ < 0) return;
    Slot& slot = slots_[static_cast<std::size_t>(last_index_)];
    ++slot.meals;
    slot.items += static_cast<long>(meal.item_count);
    slot.calories += meal.calories();
}

void DailyTotals::for_each_day(const DayRange& range, const std::function<void(const DayTotal&)>& visit) const {
    long first = range.from ? std::max(0L, day_number(*range.from) - kFirstWindowNumber) : 0;
    long last = range.to ? std::min(kWindowDays - 1, day_number(*range.to) - kFirstWindowNumber) : kWindowDays - 1;
    for (long i = first; i <= last; ++i) {
        const Slot& slot = slots_[static_cast<std::size_t>(i)];
        if (slot.meals > 0)
            visit({date_of_day_number(kFirstWindowNumber + i), slot.meals, slot.items, slot.calories});
    }
}

std::vector<DayTotal> DailyTotals::days(const DayRange& range) const {
    std::vector<DayTotal> out;
    for_each_day(range, [&](const DayTotal& day) { out.push_back(day); });
    return out;
}

DailyHistory read_daily_history(MealFile& file, const DayRange& range) {
    DailyTotals totals;
    DailyHistory history;
    history.scan = scan_meal_file(file, [&](const SavedMeal& meal) { totals.add(meal); });
    history.days = totals.days(range);
    return history;
}

void DailyTotalsFromEnd::read_latest(std::size_t days, std::uint64_t most_bytes) {
    std::set<long> seen;
    const std::uint64_t start = file_.bytes_left();
    const MealsFromEnd::MealHandler add = [&](const SavedMeal& meal) {
        totals_.add(meal);
        if (seen.size() <= days) seen.insert(day_number(meal.date));
    };
    while (seen.size() <= days && start - file_.bytes_left() < most_bytes && file_.read_block(add)) {
    }
}

bool DailyTotalsFromEnd::read_block() {
    return file_.read_block([this](const SavedMeal& meal) { totals_.add(meal); });
}

HistorySummary summarise(const DailyTotals& totals, const DayRange& range, std::optional<long> goal) {
    HistorySummary summary;
    totals.for_each_day(range, [&](const DayTotal& day) {
        ++summary.days;
        summary.calories += day.calories;
        summary.max_day = std::max(summary.max_day, day.calories);
        if (goal && day.calories > *goal) ++summary.over_goal;
        if (goal && day.calories < *goal) ++summary.under_goal;
    });
    if (summary.days > 0) summary.average = (2 * summary.calories + summary.days) / (2 * summary.days);
    return summary;
}

}  // namespace nutrilog
