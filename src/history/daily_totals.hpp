// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "files/calendar.hpp"
#include "history/meals_from_end.hpp"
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
    // A day's meals added up elsewhere (a piece of the file read on its own).
    void add_day(const DayTotal& day);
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

// The daily totals of a meal file read from its end: the latest days first,
// then the rest a block at a time. Once done they are those of
// read_daily_history, whatever order the meals were saved in.
class DailyTotalsFromEnd {
public:
    explicit DailyTotalsFromEnd(std::filesystem::path path, std::size_t block_bytes = MealsFromEnd::kBlockBytes)
        : file_(std::move(path), block_bytes) {}

    // False when the file cannot be read (file().scan() says why).
    bool open() { return file_.open(); }
    // Reads blocks until `days` days are whole in a file saved in date
    // order (a meal of one day more is read: every meal before it is of an
    // earlier day), or the start, or `most_bytes` read.
    void read_latest(std::size_t days, std::uint64_t most_bytes);
    // One block more; false once the file is read to its start.
    bool read_block();
    bool done() const { return file_.done(); }

    const DailyTotals& totals() const { return totals_; }
    const MealsFromEnd& file() const { return file_; }

private:
    MealsFromEnd file_;
    DailyTotals totals_;
};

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
