// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files/calendar.hpp"
#include "history/saved_meals.hpp"

namespace nutrilog {

class MealFile;

struct DayTotal {
    CalendarDate date;
    long meals = 0;
    long items = 0;
    long calories = 0;
};

// The days a selection covers, both ends included; an open end takes every
// day on that side.
struct DayRange {
    std::optional<CalendarDate> from;
    std::optional<CalendarDate> to;

    bool contains(CalendarDate date) const { return (!from || *from <= date) && (!to || date <= *to); }
};

// Calories, meals and items per day. Saved meals carry two-digit years, so
// their days lie in one window of a hundred years: one slot per day of it
// keeps the memory fixed however long the file is, and the days come out in
// date order whatever order the meals were saved in.
class DailyTotals {
public:
    DailyTotals();

    void add(const SavedMeal& meal);
    // The days of `range` that hold at least one meal, in date order.
    void for_each_day(const DayRange& range, const std::function<void(const DayTotal&)>& visit) const;
    std::vector<DayTotal> days(const DayRange& range = {}) const;

private:
    struct Slot {
        long meals = 0;
        long items = 0;
        long calories = 0;
    };
    std::vector<Slot> slots_;
    // The meals of a day mostly follow each other: the day of the last
    // meal added, and its slot (-1 outside the window).
    CalendarDate last_date_{};
    long last_index_ = -1;
    bool any_added_ = false;
};

// The days of the selection and what reading the file came to.
struct DailyHistory {
    std::vector<DayTotal> days;
    MealScan scan;
};

DailyHistory read_daily_history(MealFile& file, const DayRange& range = {});

// Sums over the days of a range that hold meals.
struct HistorySummary {
    long days = 0;
    long calories = 0;
    long average = 0;  // calories a day, rounded half up; 0 without days
    long max_day = 0;
    long over_goal = 0;  // days above the goal, when one is given
    long under_goal = 0;
};
HistorySummary summarise(const DailyTotals& totals, const DayRange& range, std::optional<long> goal = {});

}  // namespace nutrilog
