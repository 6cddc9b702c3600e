// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/file_status.hpp"
#include "files/meal_lines.hpp"
#include "history/saved_meals.hpp"

namespace nutrilog {

// The saved meals of a meal file read from its end a block at a time, so
// that the latest meals are at hand at once however long the file is, and
// the rest follows in steps of bounded work. Read to its start, it finds
// exactly what the forward scan (scan_meal_file) finds: the same meals, the
// same count of lines that are not part of a meal, for any bytes.
//
// Whether a meal is well-formed depends only on its header and the lines
// after it up to the next header, since a header always starts a meal
// afresh; so each meal is read forward from its header over the lines that
// follow it, which were read just before. After at most 17 lines a meal is
// over, and every further line up to the next header is a line skipped.
//
// The end of the file is fixed when it is opened, after any save in progress
// (under the shared lock, taken and given back at once): the bytes before it
// are whole saved meals, and a meal saved while the file is read comes after
// them. Lines read as MealFile reads them.
class MealsFromEnd {
public:
    using MealHandler = std::function<void(const SavedMeal&)>;

    static constexpr std::size_t kBlockBytes = 256 * 1024;

    explicit MealsFromEnd(std::filesystem::path path, std::size_t block_bytes = kBlockBytes);
    ~MealsFromEnd();
    MealsFromEnd(const MealsFromEnd&) = delete;
    MealsFromEnd& operator=(const MealsFromEnd&) = delete;

    // False when the file is missing or cannot be read: reason() says why,
    // missing() whether there is no file of that name.
    bool open();
    // Reads the next block before what was read (one read of the block's
    // size, and for a line that begins before it at most a few bytes more),
    // handing `on_meal` each well-formed meal whose header is in it, the
    // later meals first. The meals' numbers count from the end of the file.
    // False once the file is read to its start or a read failed (result()
    // then says so).
    bool read_block(const MealHandler& on_meal);
    bool done() const { return done_; }

    FileResult result() const { return result_; }
    const std::string& reason() const { return reason_; }
    bool missing() const { return missing_; }
    // The text's length (without the old end mark) and what is left of it.
    std::uint64_t text_bytes() const { return text_end_; }
    std::uint64_t bytes_left() const { return done_ ? 0 : search_; }

    // So far; once done, those of the whole file.
    long meals() const { return scanner_.meals(); }
    long skipped_lines() const { return scanner_.skipped_lines() + skipped_; }
    // What the reading came to, as scan_meal_file says it.
    MealScan scan() const;

private:
    using Record = std::array<char, kMealLineLength>;
    // A meal's header and the lines after it that can still belong to it.
    static constexpr std::size_t kMealTail = 17;

    bool fill(std::uint64_t from, std::size_t size, std::vector<char>& into);
    bool take_line(std::uint64_t start, const std::vector<char>& chunk, std::uint64_t chunk_start,
                   const MealHandler& on_meal);
    void take_record(const Record& record, const MealHandler& on_meal);
    bool fail(int error);

    std::filesystem::path path_;
    std::size_t block_bytes_;
    int fd_ = -1;
    std::uint64_t text_end_ = 0;
    std::uint64_t line_end_ = 0;  // where the next line to read ends (its line end, or the text's end)
    std::uint64_t search_ = 0;    // no line end lies in [search_, line_end_)
    bool done_ = true;
    FileResult result_ = FileResult::not_open;
    std::string reason_;
    bool missing_ = false;
    std::vector<char> chunk_;
    std::vector<char> line_start_;

    // The lines between the last header read and the one before it (the
    // first kMealTail of them, earliest first, in a ring) and how many.
    std::array<Record, kMealTail> following_{};
    std::size_t following_first_ = 0;
    std::size_t following_kept_ = 0;
    long following_count_ = 0;

    const MealHandler* on_meal_ = nullptr;
    SavedMealScanner scanner_;
    long skipped_ = 0;
};

}  // namespace nutrilog
