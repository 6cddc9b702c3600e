// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.hpp"
#include "files/meal_item.hpp"

namespace nutrilog {

// The lines of MEALS.TXT, the one place that knows their columns: each kind
// of line is written and read back here. A saved meal is its header line,
// an item line for each item, a blank line, the total line, the closing
// line and a blank line (saved_meal_lines in meal_file.hpp).

// Every line is this long in memory (files hold them without their
// trailing blanks).
inline constexpr std::size_t kMealLineLength = 46;
// What a meal's header line begins with; a line that begins with it is
// taken for the start of a meal.
inline constexpr std::string_view kMealMarker = "**MEAL**";

// A record's characters when they are not the line's own bytes.
using MealRecordSpace = std::array<char, kMealLineLength>;

namespace meal_line_detail {

// Whether any of the `count` (8 or more) bytes at `at` is below a blank: a
// line end or a tab among them. Eight bytes at a time; the last word
// overlaps the one before it.
inline bool has_byte_below_blank(const char* at, std::size_t count) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    std::uint64_t found = 0;
    auto word = [&](std::size_t offset) {
        std::uint64_t x;
        std::memcpy(&x, at + offset, sizeof x);
        found |= (x - kOnes * 0x20) & ~x & kHighs;
    };
    for (std::size_t offset = 0; offset + 8 <= count; offset += 8) word(offset);
    if (count % 8 != 0) word(count - 8);
    return found != 0;
}

std::string_view padded_meal_record(std::string_view bytes, MealRecordSpace& space);

// Whether the N bytes at `a` and `b` are the same, eight at a time, in line
// (no call for the few bytes of a line's fixed text).
template <std::size_t N>
inline bool same_bytes(const char* a, const char* b) {
    std::uint64_t differ = 0;
    std::size_t i = 0;
    for (; i + 8 <= N; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        differ |= x ^ y;
    }
    for (; i < N; ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

}  // namespace meal_line_detail

// The record of the line that starts at `at`, in `at`..`end`, text that
// ends with a line end (LF): the line's first 46 characters, a CR before its
// LF dropped, tabs read as blanks, blank-filled to 46. Most lines of a saved
// meal already are their own record, 46 characters with CR LF after them:
// the view is then of the line itself, else of `space`, which holds the
// record. `at` moves past the line's LF.
inline std::string_view next_meal_record(const char*& at, const char* end, MealRecordSpace& space) {
    const std::size_t left = static_cast<std::size_t>(end - at);
    if (left > kMealLineLength && (at[kMealLineLength] == '\n' ||
                                   (left > kMealLineLength + 1 && at[kMealLineLength] == '\r' &&
                                    at[kMealLineLength + 1] == '\n')) &&
        !meal_line_detail::has_byte_below_blank(at, kMealLineLength)) {
        std::string_view record(at, kMealLineLength);
        at += at[kMealLineLength] == '\n' ? kMealLineLength + 1 : kMealLineLength + 2;
        return record;
    }
    const auto* lf = static_cast<const char*>(std::memchr(at, '\n', left));
    std::string_view bytes(at, static_cast<std::size_t>(lf - at));
    at = lf + 1;
    return meal_line_detail::padded_meal_record(bytes, space);
}

// "**MEAL** MM/DD/YY HH:MM" followed by blanks.
std::string format_meal_header(DateTime when);
inline bool is_meal_header_line(std::string_view line) {
    return line.size() >= kMealMarker.size() &&
           meal_line_detail::same_bytes<kMealMarker.size()>(line.data(), kMealMarker.data());
}

// The date and time of a header line as it holds them: a two-digit year.
struct MealStamp {
    int year_in_century = 0;  // 0 to 99
    int month = 0;            // 0 to 99: the calendar checks the date
    int day = 0;
    int hour = 0;    // 0 to 23
    int minute = 0;  // 0 to 59
};
// The stamp of a header line written by format_meal_header; nothing for any
// other line.
std::optional<MealStamp> read_meal_header(std::string_view line);

// The name in 32 characters, the ounces as Z9.99 in columns 36-40 and the
// calories as ZZ99 in columns 43-46.
std::string format_meal_item_line(const MealItem& item);
// Reads a 46-character item line into `item` (its name without the blank
// fill; the name's storage is reused, so a reader of many lines does not
// allocate). False, with `item` unspecified, when the line is no item line:
// a blank or unprintable name, the ounces not Z9.99, the calories not 2 to
// 4 digits right-aligned, or anything but blanks between.
bool read_meal_item_line(std::string_view line, MealItem& item);

// "..........TOTAL CALORIES" with the total ending in column 46: ZZ99 below
// 10,000, all its digits from there on.
std::string format_meal_total_line(long meal_total);
// The total of a total line (2 to 6 digits, the widest meal total);
// nothing for any other line.
std::optional<long> read_meal_total_line(std::string_view line);

// "~~~~~~~~~~" at both ends.
std::string format_meal_closing_line();
bool is_meal_closing_line(std::string_view line);

// The blank line that follows the items and the closing line.
std::string blank_meal_line();

}  // namespace nutrilog
