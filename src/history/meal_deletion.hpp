// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "history/saved_meals.hpp"

namespace nutrilog {

// Where saved meal N stands in a meal file: its bytes from its header to
// the end of its closing line, with the blank line after it when there is
// one, and what the file was when it was found.
struct MealPlace {
    SavedMeal meal;
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::string bytes;  // the meal's own bytes, as they stand in the file
    // The file as it was read: a change seen later means it changed meanwhile.
    std::uint64_t size = 0;
    std::int64_t mtime_ns = 0;
    std::uint64_t inode = 0;
};

struct MealSearch {
    std::optional<MealPlace> place;  // none: no meal of that number
    long meals = 0;                  // the well-formed meals of the file (up to the one found)
    std::string error;               // the file could not be read: why
};

// Finds meal `number` (counted among the well-formed meals from 1, as the
// daily table and --recipe count them) in the file at `path`: a large file's
// pieces of about `piece_bytes` have their meals counted side by side, and
// the meal is then read from the start of the piece that holds it.
MealSearch find_saved_meal(const std::filesystem::path& path, long number, std::uint64_t piece_bytes = 1 << 20);

// What deleting a meal came to: empty `error` when it was done.
struct DeletionResult {
    std::string error;
    bool ok() const { return error.empty(); }
};

// Takes the meal at `place` out of the file at `path`: under the write lock
// a save takes (waiting as long as a save waits), the file must still be the
// one `place` was found in, byte for byte where the meal stands; the other
// bytes are copied to a new file beside it, forced to the disk, the old file
// becomes `backup` and the new one is renamed into its place. A save that
// waited on the lock then appends to the new file. Nothing is changed when
// any step fails.
DeletionResult delete_saved_meal(const std::filesystem::path& path, const MealPlace& place,
                                 const std::filesystem::path& backup);

}  // namespace nutrilog
