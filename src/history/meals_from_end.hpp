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

// A line's record as MealFile reads it, from its first `size` bytes: the
// whole line, or its first kMealLineLength + 1 bytes, which decide it.
void fill_meal_record(const char* bytes, std::size_t size, std::array<char, kMealLineLength>& record);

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
// afresh; and after 17 lines any meal is over, every further line up to the
// next header a line skipped. So each block's whole lines are read forward
// from its first header, as the forward scan reads them, the meal begun by
// its last header going on over the first 17 lines of the block read
// before (kept from it), and the lines before its first header kept for
// the block to come. The end is MealText's; lines read as MealFile reads
// them.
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
    // Reads the block before what was read (one read of the block's size;
    // a line longer than a block takes a read a block for its start),
    // handing `on_meal` each well-formed meal whose header is in it, in
    // file order. The meals' numbers count in the order they are read.
    // False once the file is read to its start or a read failed (result()
    // then says so).
    bool read_block(const MealHandler& on_meal);
    bool done() const { return done_; }

    FileResult result() const { return result_; }
    const std::string& reason() const { return reason_; }
    bool missing() const { return missing_; }
    // The text's length (without the old end mark) and what is left of it.
    std::uint64_t text_bytes() const { return text_.end(); }
    std::uint64_t bytes_left() const { return done_ ? 0 : long_line_ ? search_ : end_; }

    // So far; once done, those of the whole file.
    long meals() const { return scanner_.meals(); }
    long skipped_lines() const { return scanner_.skipped_lines() + skipped_; }
    // What the reading came to, as scan_meal_file says it.
    MealScan scan() const;

private:
    using Record = std::array<char, kMealLineLength>;
    // A meal's lines after its header.
    static constexpr std::size_t kMealTail = 17;

    bool fill(std::uint64_t from, std::size_t size, std::vector<char>& into);
    bool read_lines();
    bool find_long_line_start();
    void take_lines(const char* begin, const char* end);
    void take_long_line(const Record& record);
    void end_meal_over_following();
    void finish_file();
    bool fail(int error);

    std::filesystem::path path_;
    std::size_t block_bytes_;
    MealText text_;
    bool text_has_line_end_ = true;  // the text's last byte is a line end
    std::uint64_t end_ = 0;          // where the lines read begin: a line's start, or the text's end
    bool long_line_ = false;         // the line before end_ begins before the last block read
    std::uint64_t line_end_ = 0;     // the long line's end
    std::uint64_t search_ = 0;       // no line end lies in [search_, line_end_)
    bool done_ = true;
    FileResult result_ = FileResult::not_open;
    std::string reason_;
    bool missing_ = false;
    std::vector<char> chunk_;

    // The lines between end_ and the next header: the first kMealTail of
    // them and how many.
    std::array<Record, kMealTail> following_{};
    std::size_t following_kept_ = 0;
    long following_count_ = 0;

    const MealHandler* on_meal_ = nullptr;
    SavedMealScanner scanner_;
    long skipped_ = 0;
};

}  // namespace nutrilog
