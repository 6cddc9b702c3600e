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

// A line's record as MealFile reads it, from the line's first bytes (`size`
// of them, at most kMealLineLength + 1) and its whole length without the
// line end: a CR that ends the line dropped, then the first 46 characters,
// tabs as blanks, blank-filled.
void fill_meal_record(const char* bytes, std::size_t size, std::uint64_t length,
                      std::array<char, kMealLineLength>& record);

// A meal file open for reading at any place. Its end is fixed when it is
// opened, after any save in progress (under the shared lock, taken and given
// back at once): the bytes before it are whole saved meals, and a meal saved
// while the file is read comes after them. The text ends there, without the
// old end mark (a final 0x1A).
class MealText {
public:
    MealText() = default;
    ~MealText();
    MealText(const MealText&) = delete;
    MealText& operator=(const MealText&) = delete;

    // 0, or the errno of the failure (kNotRegularFile, kFileInUse).
    int open(const std::filesystem::path& path);
    // [from, from + size) into `into`: 0, or the errno (EIO for a file that
    // became shorter).
    int read(std::uint64_t from, std::size_t size, std::vector<char>& into) const;
    std::uint64_t end() const { return end_; }

private:
    int fd_ = -1;
    std::uint64_t end_ = 0;
};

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
// The end is MealText's. Lines read as MealFile reads them.
class MealsFromEnd {
public:
    using MealHandler = std::function<void(const SavedMeal&)>;

    static constexpr std::size_t kBlockBytes = 256 * 1024;

    explicit MealsFromEnd(std::filesystem::path path, std::size_t block_bytes = kBlockBytes);
    ~MealsFromEnd() = default;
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
    std::uint64_t text_bytes() const { return text_.end(); }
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
    MealText text_;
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
