// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "files/file_status.hpp"
#include "history/daily_totals.hpp"
#include "history/saved_meals.hpp"

namespace nutrilog {

// What looking for the meals of some days came to.
struct DatedMealsSearch {
    FileResult result = FileResult::ok;  // ok: every header was looked at
    bool missing = false;                // there is no file of that name
    std::string reason;                  // why not
};

// The well-formed meals of `days` whose header line starts before byte
// `before` of the meal file (the whole file by default), handed to
// `on_meal` the latest saved first: what the forward scan finds of those
// days, whatever order the meals were saved in. The file is read from its
// end a block at a time and only searched for header lines; the lines of a
// meal are read only for a header of one of the days. A stop signal is
// answered between blocks. The end is MealText's.
DatedMealsSearch find_dated_meals(const std::filesystem::path& file, const DayRange& days,
                                  const SavedMealScanner::MealHandler& on_meal,
                                  std::uint64_t before = std::numeric_limits<std::uint64_t>::max(),
                                  std::size_t block_bytes = std::size_t{1} << 20);

// The calories of the meals saved for `day`; 0 when there are none or the
// file cannot be read.
long calories_saved_on(const std::filesystem::path& file, CalendarDate day);

}  // namespace nutrilog
