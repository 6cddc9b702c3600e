// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "files/database_places.hpp"
#include "files/meal_day_index.hpp"

namespace nutrilog {

class Clock;

// What nutrilog-meals takes from where it runs.
struct MealsEnvironment {
    const Clock& clock;  // gives today for --days
    bool utf8 = false;   // the locale writes UTF-8: the chart may use block characters
    int width = 80;      // the terminal's columns, for --chart
    // The meal file read when no FILE is given.
    std::filesystem::path meal_file = meal_file_place({});
    // Where --nutrients looks for CALORIE.DAT when --db names none.
    std::vector<std::filesystem::path> database_dirs = {};
    // The daily goal of the settings file: the table's and the chart's when
    // no --goal is given.
    std::optional<long> goal = {};
    // Where --delete reads its answer, and whether that is a terminal (it
    // asks only there).
    std::istream* in = nullptr;
    bool interactive = false;
    // A regular file is read in pieces of about this size side by side (the
    // table and the chart in at most 8, one to a processor; --csv and
    // --json in pieces of a quarter of it, as many as it takes, their rows
    // numbered and written in file order); 0 reads every file from its
    // start in one go.
    std::uint64_t piece_bytes = 1 << 20;
    // The table and the chart read a large file through its day index
    // (history/day_indexed_scan.hpp): only the stretches that hold the days
    // asked for. A file of index_from_bytes or more gets one when it is read
    // whole; 0 never makes one.
    std::uint64_t index_from_bytes = 8u << 20;
    std::uint64_t stretch_bytes = kMealStretchBytes;
    // The --nutrients table's rows are formatted side by side in runs of
    // days, at least this many rows a run (one run to a processor, at most
    // 8).
    std::size_t least_rows_per_run = 2048;
};

// The nutrilog-meals command (its arguments without the program name):
// daily totals, a chart, CSV or JSON rows or a recipe row from a meal file,
// which it only reads. Returns the exit status: 0 done (skipped lines are
// only counted on `err`), 1 the file cannot be read or the request cannot be
// met, 2 bad usage.
int run_meals(std::span<const std::string_view> args, const MealsEnvironment& env, std::ostream& out,
              std::ostream& err);

}  // namespace nutrilog
