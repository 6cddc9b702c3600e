// SPDX-License-Identifier: MIT
#include "files/meal_lines.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/text.hpp"
#include "fields/digit_field.hpp"
#include "files/food_record.hpp"

namespace nutrilog {

namespace {

// The columns of the lines, counted from 0.

// Header: the marker, a blank, MM/DD/YY, a blank, HH:MM.
constexpr std::size_t kStampColumn = kMealMarker.size() + 1;
constexpr std::size_t kHeaderLength = kStampColumn + 14;  // 23: nothing after the time

// Item: the name, three blanks, the ounces, two blanks, the calories.
constexpr std::size_t kItemNameWidth = kFoodNameWidth;  // 32
constexpr std::size_t kItemOuncesColumn = kItemNameWidth + 3;
constexpr std::size_t kItemOuncesWidth = 5;  // Z9.99
constexpr std::size_t kItemCaloriesColumn = kItemOuncesColumn + kItemOuncesWidth + 2;
constexpr std::size_t kItemCaloriesWidth = 4;  // ZZ99
static_assert(kItemCaloriesColumn + kItemCaloriesWidth == kMealLineLength);

// Total: the label, then the total ending in the last column.
constexpr std::string_view kTotalLabel = "..........TOTAL CALORIES";

// Closing: ten tildes at each end.
constexpr std::string_view kTildes = "~~~~~~~~~~";

// Shown numbers: at least two digits, right-aligned. The widest numbers the
// item and total lines can hold: a row's calories, and the total of 13 rows
// of 9999 (129987).
constexpr std::size_t kShownDigits = 2;
constexpr std::size_t kItemCaloriesDigits = kItemCaloriesWidth;
constexpr std::size_t kTotalDigits = 6;

// The number forms of the lines, from the edit forms.
std::string form_z9_99(long hundredths) { return format_number(hundredths % 10000, 2, "Z9.99"); }
std::string form_zz99(long value) { return format_number(value % 10000, 0, "ZZ99"); }

int digit(char c) { return c - '0'; }

// Two digits at `at`, or -1.
int two_digits(std::string_view text, std::size_t at) {
    if (!is_digit(text[at]) || !is_digit(text[at + 1])) return -1;
    return digit(text[at]) * 10 + digit(text[at + 1]);
}

// Digits right-aligned in `field` with blanks before them, at least
// `shown` and at most `most` of them: the number, or -1.
long right_aligned_number(std::string_view field, std::size_t shown, std::size_t most) {
    std::size_t start = field.find_first_not_of(' ');
    if (start == std::string_view::npos || field.size() - start < shown || field.size() - start > most) return -1;
    long value = 0;
    for (char c : field.substr(start)) {
        if (!is_digit(c)) return -1;
        value = value * 10 + digit(c);
    }
    return value;
}

// Puts `text` into `line` so that it ends in the last column (a long has at
// most 19 digits, so a total always fits after the text before it).
void place_at_end(std::string& line, std::string_view text) {
    line.replace(line.size() - text.size(), text.size(), text);
}

}  // namespace

namespace meal_line_detail {

std::string_view padded_meal_record(std::string_view bytes, MealRecordSpace& space) {
    // A longer line keeps its first 46 characters whatever follows them.
    if (bytes.size() <= kMealLineLength && bytes.ends_with('\r')) bytes.remove_suffix(1);
    const std::size_t length = std::min(bytes.size(), kMealLineLength);
    for (std::size_t i = 0; i < length; ++i) space[i] = bytes[i] == '\t' ? ' ' : bytes[i];
    std::fill(space.begin() + static_cast<std::ptrdiff_t>(length), space.end(), ' ');
    return {space.data(), space.size()};
}

}  // namespace meal_line_detail

std::string format_meal_header(DateTime when) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d", when.month % 100, when.day % 100,
                  ((when.year % 100) + 100) % 100, when.hour % 100, when.minute % 100);
    return fit(std::string(kMealMarker) + " " + text, kMealLineLength);
}

std::optional<MealStamp> read_meal_header(std::string_view line) {
    // "**MEAL** MM/DD/YY HH:MM"
    const std::size_t at = kStampColumn;
    if (line.size() < kHeaderLength || !is_meal_header_line(line) || line[at - 1] != ' ' || line[at + 2] != '/' ||
        line[at + 5] != '/' || line[at + 8] != ' ' || line[at + 11] != ':' || !is_blank(line.substr(kHeaderLength)))
        return std::nullopt;
    MealStamp stamp{two_digits(line, at + 6), two_digits(line, at), two_digits(line, at + 3),
                    two_digits(line, at + 9), two_digits(line, at + 12)};
    if (stamp.year_in_century < 0 || stamp.month < 0 || stamp.day < 0 || stamp.hour < 0 || stamp.hour > 23 ||
        stamp.minute < 0 || stamp.minute > 59)
        return std::nullopt;
    return stamp;
}

std::string format_meal_item_line(const MealItem& item) {
    return fit(item.food_name, kItemNameWidth) + "   " + form_z9_99(item.ounces_hundredths) + "  " +
           form_zz99(item.calories);
}

bool read_meal_item_line(std::string_view line, MealItem& item) {
    if (line.size() != kMealLineLength) return false;
    const char* const c = line.data();
    // The fixed columns first: blanks around the ounces, Z9.99, and the
    // calories right-aligned, two to four digits with blanks before them.
    static_assert(kItemOuncesColumn == 35 && kItemCaloriesColumn == 42 && kItemCaloriesDigits == 4 &&
                  kShownDigits == 2);
    if (c[32] != ' ' || c[33] != ' ' || c[34] != ' ' || c[37] != '.' || c[40] != ' ' || c[41] != ' ' ||
        !(c[35] == ' ' || is_digit(c[35])) || !is_digit(c[36]) || !is_digit(c[38]) || !is_digit(c[39]) ||
        !is_digit(c[44]) || !is_digit(c[45]))
        return false;
    int calories = digit(c[44]) * 10 + digit(c[45]);
    if (is_digit(c[43])) {
        calories += digit(c[43]) * 100;
        if (is_digit(c[42]))
            calories += digit(c[42]) * 1000;
        else if (c[42] != ' ')
            return false;
    } else if (c[43] != ' ' || c[42] != ' ') {
        return false;
    }
    // The name: printable (no byte below a blank, no DEL) and not all
    // blanks; eight bytes at a time.
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    constexpr std::uint64_t kBlanks = kOnes * ' ';
    std::uint64_t words[kItemNameWidth / 8];
    std::memcpy(words, c, sizeof words);
    std::uint64_t control = 0;
    std::uint64_t not_blank = 0;
    for (std::uint64_t x : words) {
        const std::uint64_t del = x ^ (kOnes * 0x7F);
        control |= ((x - kOnes * 0x20) & ~x & kHighs) | ((del - kOnes) & ~del & kHighs);
        not_blank |= x ^ kBlanks;
    }
    if (control != 0 || not_blank == 0) return false;
    // The name ends at the last byte that is not a blank: in the last word
    // that holds one, its highest such byte (the words are little-endian).
    std::size_t word = kItemNameWidth / 8;
    std::uint64_t differs = 0;
    while ((differs = words[--word] ^ kBlanks) == 0) {
    }
    if constexpr (std::endian::native == std::endian::little) {
        item.food_name.assign(c, word * 8 + static_cast<std::size_t>(63 - std::countl_zero(differs)) / 8 + 1);
    } else {
        std::size_t name_length = word * 8 + 8;
        while (c[name_length - 1] == ' ') --name_length;
        item.food_name.assign(c, name_length);
    }
    item.ounces_hundredths = (c[35] == ' ' ? 0 : digit(c[35]) * 1000) + digit(c[36]) * 100 + digit(c[38]) * 10 +
                             digit(c[39]);
    item.calories = calories;
    return true;
}

std::string format_meal_total_line(long meal_total) {
    std::string line = fit(kTotalLabel, kMealLineLength);
    long total = std::max(0L, meal_total);
    place_at_end(line, total < 10000 ? form_zz99(total) : std::to_string(total));
    return line;
}

std::optional<long> read_meal_total_line(std::string_view line) {
    if (line.size() != kMealLineLength) {
        if (!line.starts_with(kTotalLabel)) return std::nullopt;
        long total = right_aligned_number(line.substr(kTotalLabel.size()), kShownDigits, kTotalDigits);
        if (total < 0) return std::nullopt;
        return total;
    }
    // A record: the label, blanks, and the digits that end in its last column.
    if (!meal_line_detail::same_bytes<kTotalLabel.size()>(line.data(), kTotalLabel.data())) return std::nullopt;
    std::size_t digits = 0;
    while (digits < kTotalDigits && is_digit(line[kMealLineLength - 1 - digits])) ++digits;
    if (digits < kShownDigits) return std::nullopt;
    const std::size_t blanks = kMealLineLength - kTotalLabel.size() - digits;
    for (std::size_t i = 0; i < blanks; ++i)
        if (line[kTotalLabel.size() + i] != ' ') return std::nullopt;
    long total = 0;
    for (std::size_t i = kMealLineLength - digits; i < kMealLineLength; ++i) total = total * 10 + digit(line[i]);
    return total;
}

// A meal's closing line: ten tildes, blanks, ten tildes.
constexpr std::array<char, kMealLineLength> kClosingLine = [] {
    std::array<char, kMealLineLength> text{};
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = i < kTildes.size() || i >= text.size() - kTildes.size() ? '~' : ' ';
    return text;
}();

std::string format_meal_closing_line() { return std::string(kClosingLine.begin(), kClosingLine.end()); }

bool is_meal_closing_line(std::string_view line) {
    return line.size() == kMealLineLength && meal_line_detail::same_bytes<kMealLineLength>(line.data(), kClosingLine.data());
}

std::string blank_meal_line() { return std::string(kMealLineLength, ' '); }

}  // namespace nutrilog
