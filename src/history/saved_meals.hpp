// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/file_status.hpp"
#include "files/calendar.hpp"
#include "files/meal_day_index.hpp"
#include "files/meal_item.hpp"

namespace nutrilog {

class MealFile;

// A well-formed saved meal: its header's date and time and its items.
struct SavedMeal {
    static constexpr std::size_t kMaxItems = 13;

    long number = 0;  // among the well-formed meals of the file, from 1
    CalendarDate date;
    int hour = 0;
    int minute = 0;
    std::array<MealItem, kMaxItems> item_rows{};  // the names' storage is reused from meal to meal
    std::size_t item_count = 0;

    std::span<const MealItem> items() const { return {item_rows.data(), item_count}; }
    long calories() const;
    long ounces_hundredths() const;
};

// Finds the well-formed saved meals in the lines of a meal file, one line at
// a time, holding no more than the meal being read. A well-formed meal is
// the lines files/meal_lines.hpp writes: a header line (with a real date
// and time), up to 13 item lines, a blank line, the total line and the
// closing line, and then one blank line that may be missing. Every other line is skipped and
// counted, so are all lines of a meal that breaks off or goes wrong.
class SavedMealScanner {
public:
    using MealHandler = std::function<void(const SavedMeal&)>;

    explicit SavedMealScanner(MealHandler on_meal) : on_meal_(std::move(on_meal)) {}

    // `line` is a 46-character record as the meal file reader gives it.
    void add_line(std::string_view line);
    // Whole lines as MealFile::read_lines gives them, each ended by LF;
    // `offset` is where the first of them stands in the file.
    void add_lines(std::string_view lines, std::uint64_t offset = 0);
    // The file is over: a meal still open is not well-formed.
    void finish();

    long meals() const { return meal_.number; }
    // Where the header of the meal last handed over stands in the file, when
    // its lines came through add_lines with their offset.
    std::uint64_t meal_offset() const { return meal_offset_; }
    long skipped_lines() const { return skipped_; }

private:
    enum class State { outside, items, total, closing, after_closing };

    void start_meal(std::string_view header);
    void begin_items();
    void skip_line() {
        ++skipped_;
        state_ = State::outside;
    }
    void item_read() {
        ++meal_.item_count;
        ++meal_lines_;
    }
    void end_items() {
        ++meal_lines_;
        state_ = State::total;
    }
    void total_read() {
        ++meal_lines_;
        state_ = State::closing;
    }
    void close_meal();
    void drop_meal(long lines_after);
    std::size_t take_saved_line(const char* at, std::size_t left);

    MealHandler on_meal_;
    State state_ = State::outside;
    SavedMeal meal_;
    long meal_lines_ = 0;
    long skipped_ = 0;
    std::uint64_t line_offset_ = 0;  // of the line being read, in add_lines
    std::uint64_t meal_offset_ = 0;  // of the header of the meal being read
};

// What reading a whole meal file came to.
struct MealScan {
    FileResult result = FileResult::ok;  // ok: the file was read to its end
    bool opened = false;  // false: the file is missing or cannot be opened
    std::string reason;   // why it was not read to its end
    long meals = 0;
    long skipped_lines = 0;

    bool read_whole() const { return result == FileResult::ok; }
};

// Reads the meal file from its first line to its end through `file`, handing
// each well-formed meal to `on_meal` in file order, under the shared lock of
// MealFile::open_input_locked.
MealScan scan_meal_file(MealFile& file, const SavedMealScanner::MealHandler& on_meal);

// A meal file open for reading (under the shared lock of
// MealFile::open_input_locked, until this is gone), cut into pieces that
// begin at meal headers, to be read side by side: piece k's meals are those
// the whole file's reading finds from its first line to the next piece's,
// numbered within the piece (SavedMeal::number). A stream, or a file too
// small for pieces of `piece_bytes`, is one piece.
class MealFilePieces {
public:
    MealFilePieces(MealFile& file, std::uint64_t piece_bytes, std::size_t most_pieces);
    ~MealFilePieces();
    MealFilePieces(const MealFilePieces&) = delete;
    MealFilePieces& operator=(const MealFilePieces&) = delete;

    // What opening the file came to (nothing is read yet).
    const MealScan& opened() const { return opened_; }
    std::size_t count() const { return starts_.size(); }

    struct Piece {
        long meals = 0;
        long skipped_lines = 0;
        FileResult result = FileResult::ok;
        std::string reason;  // why it was not read to its end
    };
    // Reads piece k, from any thread, handing its meals to `on_meal` in file order.
    Piece read(std::size_t k, const SavedMealScanner::MealHandler& on_meal) const;

    // For readers that cut a regular file further: its size (nothing for a
    // stream), its state, piece k's bytes, where the next meal at or after
    // `from` begins, and the reading of any bytes from one meal start to
    // another (or the end), from any thread, as read(k) reads a piece.
    std::optional<std::uint64_t> size() const { return size_; }
    std::optional<MealFileStamp> stamp() const;
    std::uint64_t begin(std::size_t k) const { return starts_[k]; }
    std::uint64_t end(std::size_t k) const { return k + 1 < starts_.size() ? starts_[k + 1] : size_.value_or(0); }
    std::optional<std::uint64_t> next_meal_start(std::uint64_t from) const;
    Piece read_bytes(std::uint64_t begin, std::uint64_t end, const SavedMealScanner::MealHandler& on_meal) const;

private:
    MealFile& file_;
    MealScan opened_;
    std::optional<std::uint64_t> size_;  // nothing for a stream
    std::vector<std::uint64_t> starts_;
};

// Adds what reading a piece came to to the scan of the whole file (the first
// failed read is the scan's).
void add_piece(MealScan& scan, const MealFilePieces::Piece& piece);

}  // namespace nutrilog
