// SPDX-License-Identifier: MIT
#include "history/dated_meals.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/program_stop.hpp"
#include "base/text.hpp"
#include "files/append_file.hpp"
#include "files/meal_lines.hpp"
#include "history/meals_from_end.hpp"

namespace nutrilog {
namespace {

constexpr std::size_t kWindowBytes = 4096;
// "**MEAL** MM/DD/YY": the marker, a blank (or a tab, read as one) and the date.
constexpr std::size_t kStampBytes = kMealMarker.size() + 9;
// A meal's lines after its header: 13 items, the blank, total and closing
// lines, and the line after them.
constexpr int kMostLinesAfterHeader = 17;

using Record = std::array<char, kMealLineLength>;

int two_digits(const char* at) {
    if (!is_digit(at[0]) || !is_digit(at[1])) return -1;
    return (at[0] - '0') * 10 + (at[1] - '0');
}

// Whether the line starting with the marker at `line` may be the header of
// a meal of `days`: a real date in them where a header holds its date.
bool dated_in(const char* line, std::size_t size, const DayRange& days) {
    if (size < kStampBytes || (line[8] != ' ' && line[8] != '\t') || line[11] != '/' || line[14] != '/') return false;
    const int month = two_digits(line + 9), day = two_digits(line + 12), year = two_digits(line + 15);
    if (month < 0 || day < 0 || year < 0) return false;
    const int full_year = expand_two_digit_year(year);
    return is_valid_date(full_year, month, day) && days.contains({full_year, month, day});
}

// The lines of the text from some place on, read forward a window at a
// time; only the first bytes of a long line are kept.
class ForwardLines {
public:
    explicit ForwardLines(const MealText& text) : text_(text) {}

    // The record of the line that starts at `at`, and `at` moved to the
    // next line; false at the text's end or on a failed read (error()).
    bool next(std::uint64_t& at, Record& record) {
        if (at >= text_.end()) return false;
        std::uint64_t line_end = text_.end();
        for (std::uint64_t scan = at; scan < text_.end();) {
            if (!hold(scan, 1)) return false;
            const char* from = window_.data() + (scan - start_);
            const std::size_t held = static_cast<std::size_t>(start_ + window_.size() - scan);
            if (const void* end = std::memchr(from, '\n', held)) {
                line_end = scan + static_cast<std::uint64_t>(static_cast<const char*>(end) - from);
                break;
            }
            scan += held;
        }
        const std::uint64_t length = line_end - at;
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(length, kMealLineLength + 1));
        if (!hold(at, size)) return false;
        fill_meal_record(window_.data() + (at - start_), size, record);
        at = line_end + 1;
        return true;
    }
    int error() const { return error_; }

private:
    // The window holds [from, from + size).
    bool hold(std::uint64_t from, std::size_t size) {
        if (from >= start_ && from + size <= start_ + window_.size()) return true;
        start_ = from;
        const std::uint64_t want = std::max<std::uint64_t>(size, kWindowBytes);
        error_ = text_.read(from, static_cast<std::size_t>(std::min(want, text_.end() - from)), window_);
        return error_ == 0;
    }

    const MealText& text_;
    std::vector<char> window_;
    std::uint64_t start_ = 0;
    int error_ = 0;
};

}  // namespace

DatedMealsSearch find_dated_meals(const std::filesystem::path& file, const DayRange& days,
                                  const SavedMealScanner::MealHandler& on_meal, std::uint64_t before,
                                  std::size_t block_bytes) {
    block_bytes = std::max<std::size_t>(1, block_bytes);
    DatedMealsSearch search;
    const auto failed = [&](FileResult result, int error) {
        search.result = result;
        search.missing = error == ENOENT;
        search.reason = describe_file_error(error, file);
        return search;
    };
    MealText text;
    if (int error = text.open(file)) return failed(FileResult::open_failed, error);
    SavedMealScanner scanner(on_meal);
    ForwardLines lines(text);
    std::vector<char> block;
    std::vector<std::uint64_t> headers;
    Record record;
    for (std::uint64_t high = std::min(before, text.end()); high > 0;) {
        stop_if_signalled();
        const std::uint64_t low = high > block_bytes ? high - block_bytes : 0;
        // The byte before the block says whether its first byte starts a
        // line; the bytes after it hold the date of a header begun in it.
        const std::uint64_t from = low > 0 ? low - 1 : 0;
        const std::uint64_t to = std::min(text.end(), high + kStampBytes);
        if (int error = text.read(from, static_cast<std::size_t>(to - from), block)) return failed(FileResult::io_error, error);
        headers.clear();
        const char* bytes = block.data();
        const std::size_t stop = static_cast<std::size_t>(high - from);
        // The marker's first byte is rare in the other lines of a meal
        // file, and memchr finds it at the speed of memory.
        for (std::size_t i = static_cast<std::size_t>(low - from); i < stop;) {
            const void* hit = std::memchr(bytes + i, kMealMarker[0], stop - i);
            if (hit == nullptr) break;
            const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes);
            i = at + 1;
            if ((from + at != 0 && bytes[at - 1] != '\n') || block.size() - at < kMealMarker.size() ||
                std::memcmp(bytes + at, kMealMarker.data(), kMealMarker.size()) != 0)
                continue;
            if (dated_in(bytes + at, block.size() - at, days)) headers.push_back(from + at);
            i = at + kMealMarker.size();
        }
        // Each meal read forward from its header up to the next one, the
        // latest first.
        for (auto header = headers.rbegin(); header != headers.rend(); ++header) {
            std::uint64_t at = *header;
            if (!lines.next(at, record)) return failed(FileResult::io_error, lines.error());
            scanner.add_line(std::string_view(record.data(), record.size()));
            for (int n = 0; n < kMostLinesAfterHeader && lines.next(at, record); ++n) {
                const std::string_view line(record.data(), record.size());
                if (is_meal_header_line(line)) break;
                scanner.add_line(line);
            }
            if (lines.error() != 0) return failed(FileResult::io_error, lines.error());
            scanner.finish();
        }
        high = low;
    }
    return search;
}

long calories_saved_on(const std::filesystem::path& file, CalendarDate day) {
    long calories = 0;
    find_dated_meals(file, DayRange{day, day}, [&](const SavedMeal& meal) { calories += meal.calories(); });
    return calories;
}

}  // namespace nutrilog
