// SPDX-License-Identifier: MIT
#include "history/saved_meals.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "base/text.hpp"
#include "files/meal_file.hpp"
#include "files/meal_lines.hpp"

namespace nutrilog {

namespace {

bool parse_header(std::string_view line, SavedMeal& meal) {
    std::optional<MealStamp> stamp = read_meal_header(line);
    if (!stamp) return false;
    int year = expand_two_digit_year(stamp->year_in_century);
    if (!is_valid_date(year, stamp->month, stamp->day)) return false;
    meal.date = {year, stamp->month, stamp->day};
    meal.hour = stamp->hour;
    meal.minute = stamp->minute;
    return true;
}

}  // namespace

long SavedMeal::calories() const {
    long sum = 0;
    for (const MealItem& item : items()) sum += item.calories;
    return sum;
}

long SavedMeal::ounces_hundredths() const {
    long sum = 0;
    for (const MealItem& item : items()) sum += item.ounces_hundredths;
    return sum;
}

void SavedMealScanner::start_meal(std::string_view header) {
    if (state_ == State::items || state_ == State::total || state_ == State::closing) drop_meal(0);
    if (parse_header(header, meal_))
        begin_items();
    else
        skip_line();
}

void SavedMealScanner::begin_items() {
    meal_offset_ = line_offset_;
    meal_.item_count = 0;
    meal_lines_ = 1;
    state_ = State::items;
}

void SavedMealScanner::drop_meal(long lines_after) {
    skipped_ += meal_lines_ + lines_after;
    meal_lines_ = 0;
    state_ = State::outside;
}

void SavedMealScanner::close_meal() {
    ++meal_.number;
    meal_lines_ = 0;
    state_ = State::after_closing;
    on_meal_(meal_);
}

void SavedMealScanner::add_line(std::string_view line) {
    if (is_meal_header_line(line)) {
        start_meal(line);
        return;
    }
    switch (state_) {
        case State::outside:
            ++skipped_;
            return;
        case State::after_closing:
            if (!is_blank(line)) ++skipped_;
            state_ = State::outside;
            return;
        case State::items:
            if (is_blank(line))
                end_items();
            else if (meal_.item_count < SavedMeal::kMaxItems &&
                     read_meal_item_line(line, meal_.item_rows[meal_.item_count]))
                item_read();
            else
                drop_meal(1);
            return;
        case State::total:
            if (read_meal_total_line(line))
                total_read();
            else
                drop_meal(1);
            return;
        case State::closing:
            if (is_meal_closing_line(line))
                close_meal();
            else
                drop_meal(1);
            return;
    }
}

namespace {

// The bytes of a line of `length` characters at `at` with its line end
// (LF, or CR LF), when one follows them there; else 0.
std::size_t with_line_end(const char* at, std::size_t left, std::size_t length) {
    if (left > length && at[length] == '\n') return length + 1;
    if (left > length + 1 && at[length] == '\r' && at[length + 1] == '\n') return length + 2;
    return 0;
}

constexpr std::size_t kHeaderLength = 23;  // "**MEAL** MM/DD/YY HH:MM"

}  // namespace

// The line a save writes at this point of a meal, read straight from the
// file's bytes: a line as a save writes it holds no tab and no line end
// within it, so it is its own record (the header and the blanks with their
// blank fill), and every test below rejects a line end. Anything else is
// left to add_line, through the record.
std::size_t SavedMealScanner::take_saved_line(const char* at, std::size_t left) {
    std::size_t taken = 0;
    switch (state_) {
        case State::outside:
            taken = with_line_end(at, left, kHeaderLength);
            if (taken == 0 || !parse_header({at, kHeaderLength}, meal_)) return 0;
            begin_items();
            return taken;
        case State::after_closing:
            taken = with_line_end(at, left, 0);
            if (taken != 0) state_ = State::outside;
            return taken;
        case State::items:
            if ((taken = with_line_end(at, left, 0)) != 0) {
                end_items();
                return taken;
            }
            // A header (it begins with '*') ends the meal: add_line's to say.
            if (at[0] == '*' || meal_.item_count == SavedMeal::kMaxItems) return 0;
            taken = with_line_end(at, left, kMealLineLength);
            if (taken == 0 || !read_meal_item_line({at, kMealLineLength}, meal_.item_rows[meal_.item_count]))
                return 0;
            item_read();
            return taken;
        case State::total:
            taken = with_line_end(at, left, kMealLineLength);
            if (taken == 0 || !read_meal_total_line({at, kMealLineLength})) return 0;
            total_read();
            return taken;
        case State::closing:
            taken = with_line_end(at, left, kMealLineLength);
            if (taken == 0 || !is_meal_closing_line({at, kMealLineLength})) return 0;
            close_meal();
            return taken;
    }
    return 0;
}

void SavedMealScanner::add_lines(std::string_view lines, std::uint64_t offset) {
    MealRecordSpace space;
    const char* at = lines.data();
    const char* const end = at + lines.size();
    while (at < end) {
        line_offset_ = offset + static_cast<std::uint64_t>(at - lines.data());
        if (const std::size_t taken = take_saved_line(at, static_cast<std::size_t>(end - at))) {
            at += taken;
            continue;
        }
        add_line(next_meal_record(at, end, space));
    }
}

void SavedMealScanner::finish() {
    if (state_ == State::items || state_ == State::total || state_ == State::closing) drop_meal(0);
    state_ = State::outside;
}

namespace {

// Hands every line of the open file to `scanner`, a buffer at a time: ok, or
// how the read failed.
FileResult read_into(MealFile& file, SavedMealScanner& scanner) {
    std::string_view lines;
    for (;;) {
        const FileResult read = file.read_lines(lines).result();
        if (read == FileResult::no_more) return FileResult::ok;
        if (read != FileResult::ok) return read;
        scanner.add_lines(lines);
    }
}

// Why `file` was not read to its end.
std::string failure_of(const MealFile& file) {
    std::error_code ec;
    return !std::filesystem::exists(file.path(), ec) && !ec ? "no such file" : file.failure_reason();
}

}  // namespace

MealScan scan_meal_file(MealFile& file, const SavedMealScanner::MealHandler& on_meal) {
    MealScan scan;
    SavedMealScanner scanner(on_meal);
    // Under a shared lock: a meal being saved meanwhile is read whole once
    // its save is done, never half-written as lines that are not a meal.
    scan.result = file.open_input_locked().result();
    scan.opened = scan.result == FileResult::ok;
    if (scan.opened) {
        scan.result = read_into(file, scanner);
        file.close();
    }
    if (!scan.read_whole()) scan.reason = failure_of(file);
    scanner.finish();
    scan.meals = scanner.meals();
    scan.skipped_lines = scanner.skipped_lines();
    return scan;
}

MealFilePieces::MealFilePieces(MealFile& file, std::uint64_t piece_bytes, std::size_t most_pieces) : file_(file) {
    opened_.result = file.open_input_locked().result();
    opened_.opened = opened_.result == FileResult::ok;
    if (!opened_.opened) {
        opened_.reason = failure_of(file);
        return;
    }
    // The pieces begin at meal headers: a header starts a meal whatever was
    // read before it, so each piece reads from its first line as the whole
    // file's reading does from there, the meal left open at a piece's end
    // dropped as the next header would drop it.
    starts_.push_back(0);
    size_ = file.input_size();
    if (!size_ || piece_bytes == 0) return;
    const std::uint64_t pieces = std::min<std::uint64_t>(most_pieces, std::max<std::uint64_t>(1, *size_ / piece_bytes));
    for (std::uint64_t k = 1; k < pieces; ++k) {
        const std::optional<std::uint64_t> start = file.next_meal_start(*size_ / pieces * k);
        if (start && *start > starts_.back() && *start < *size_) starts_.push_back(*start);
    }
}

MealFilePieces::~MealFilePieces() { file_.close(); }

MealFilePieces::Piece MealFilePieces::read(std::size_t k, const SavedMealScanner::MealHandler& on_meal) const {
    if (size_) return read_bytes(begin(k), end(k), on_meal);
    Piece done;
    SavedMealScanner scanner(on_meal);
    done.result = read_into(file_, scanner);  // a stream: one piece, read as it comes
    if (done.result != FileResult::ok) done.reason = failure_of(file_);
    scanner.finish();
    done.meals = scanner.meals();
    done.skipped_lines = scanner.skipped_lines();
    return done;
}

std::optional<MealFileStamp> MealFilePieces::stamp() const { return file_.input_stamp(); }

std::optional<std::uint64_t> MealFilePieces::next_meal_start(std::uint64_t from) const {
    return file_.next_meal_start(from);
}

MealFilePieces::Piece MealFilePieces::read_bytes(std::uint64_t begin, std::uint64_t end,
                                                 const SavedMealScanner::MealHandler& on_meal) const {
    Piece done;
    SavedMealScanner scanner(on_meal);
    MealFile piece(file_.path());
    done.result = piece.open_piece(file_, begin, end).result();
    if (done.result == FileResult::ok) done.result = read_into(piece, scanner);
    if (done.result != FileResult::ok) done.reason = failure_of(piece);
    scanner.finish();
    done.meals = scanner.meals();
    done.skipped_lines = scanner.skipped_lines();
    return done;
}

void add_piece(MealScan& scan, const MealFilePieces::Piece& piece) {
    scan.meals += piece.meals;
    scan.skipped_lines += piece.skipped_lines;
    if (scan.read_whole() && piece.result != FileResult::ok) {
        scan.result = piece.result;
        scan.reason = piece.reason;
    }
}

}  // namespace nutrilog
