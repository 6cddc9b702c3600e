// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "files/meal_day_index.hpp"
#include "history/daily_totals.hpp"
#include "history/saved_meals.hpp"

namespace nutrilog {

class MealFile;

// How a reading in pieces cuts the file.
struct DayIndexSizes {
    // A file too small for pieces of this size is read in one.
    std::uint64_t least_piece_bytes = 0;
    // The size of the stretches a new index cuts the file into.
    std::uint64_t stretch_bytes = kMealStretchBytes;
    // A file at least this large gets an index when it is read whole; 0
    // never makes one (an index already there is still used and kept up to
    // date).
    std::uint64_t index_from_bytes = 8u << 20;
};

// Reads a meal file in up to `pieces` pieces side by side, each starting at
// a meal's header, for a reader that only adds up the meals of the days of
// `range`: each piece hands its meals, in file order, to `handler_of(k)` (on
// a thread of its own); the pieces follow each other in the file in the
// order of k. A stream is read in one piece, and so is a file too small for
// pieces of `sizes.least_piece_bytes`.
//
// Where the file's day index is up to date, only the stretches that may
// hold a meal of `range` are read (and those appended since the index was
// made, whose days it then learns); the meals and skipped lines of the rest
// come from the index. Otherwise the whole file is read, and a file of
// `sizes.index_from_bytes` or more gets an index for the next time. The
// handlers get every meal of the stretches read, some outside `range`, with
// SavedMeal::number counting within a stretch; the scan's meals and skipped
// lines are the whole file's.
MealScan scan_days_in_pieces(MealFile& file, const DayRange& range, std::size_t pieces,
                             const std::function<SavedMealScanner::MealHandler(std::size_t piece)>& handler_of,
                             const DayIndexSizes& sizes);

}  // namespace nutrilog
