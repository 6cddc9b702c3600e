// SPDX-License-Identifier: MIT
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace nutrilog {

// One state of a meal file: the file it is (device, inode), its size, and
// the times of its last write and of its last change of any kind. Every
// write changes the change time, and no program can set it back, so a
// stamp that still matches means the bytes are the ones it was taken of.
struct MealFileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;

    bool operator==(const MealFileStamp&) const = default;
};

MealFileStamp stamp_of(const struct stat& st);

// A run of whole lines of a meal file that begins at a meal's header (or at
// the file's start) and ends where the next run begins (or at the file's
// end): read alone, it gives exactly the meals and skipped lines that the
// whole file's reading finds in it, since a header always starts a meal
// afresh.
struct MealStretch {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    // False for bytes appended since the stretch's meals were counted: its
    // figures below mean nothing, and a reader reads it.
    bool known = false;
    long meals = 0;
    long skipped_lines = 0;
    // The day numbers (day_number) of its earliest and its latest meal;
    // first_day > last_day when it holds no meal.
    long first_day = 0;
    long last_day = -1;

    bool operator==(const MealStretch&) const = default;
};

// The day index of a meal file, kept beside it: the file cut into stretches,
// with the days each holds, so that a reader of a few days reads only the
// stretches that hold them, whatever order the meals were saved in. It is a
// cache: it holds for the one state of the file its stamp names, and for no
// other; a reader that finds it out of date reads the whole file.
struct MealDayIndex {
    MealFileStamp stamp;
    std::vector<MealStretch> stretches;  // in file order, from byte 0 to stamp.size without a gap
};

// Where the day index of `meal_file` is kept: a hidden file beside it
// (".MEALS.TXT.index" for MEALS.TXT).
std::filesystem::path day_index_path(const std::filesystem::path& meal_file);

// The day index of `meal_file` when it is there, whole and made for the
// state `stamp`; nothing otherwise.
std::optional<MealDayIndex> read_day_index(const std::filesystem::path& meal_file, const MealFileStamp& stamp);

// Writes the day index of `meal_file` (whole or not at all: a new file
// renamed into its place). Adjacent known stretches that together stay
// under `stretch_bytes` are joined first. False when it cannot be written
// (a directory without write permission, a full disk): the index is only a
// shortcut, and the readers then read the whole file.
bool write_day_index(const std::filesystem::path& meal_file, MealDayIndex index, std::uint64_t stretch_bytes);

// After a save appended the bytes from `before.size` to `after.size` (and
// changed nothing else): an index made for `before` becomes one for `after`
// with those bytes as a stretch still to be read. Any other index is left
// as it is, out of date.
void note_appended(const std::filesystem::path& meal_file, const MealFileStamp& before, const MealFileStamp& after);

// Stretches joined up to this size by default: reading one takes well under
// a millisecond, and a gigabyte of meals has an index of about 60 KB.
inline constexpr std::uint64_t kMealStretchBytes = 1 << 20;

}  // namespace nutrilog
