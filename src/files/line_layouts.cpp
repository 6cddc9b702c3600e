#include "files/line_layouts.hpp"

#include <algorithm>
#include <cstdio>

namespace nutrilog {

namespace {

// The four low-order decimal digits of a non-negative value, as a four-digit
// field keeps them.
std::string four_digits(long value) {
    long v = std::max(0L, value) % 10000;
    std::string out(4, '0');
    for (int i = 3; i >= 0; --i) {
        out[static_cast<size_t>(i)] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    return out;
}

// Z9.99: the first digit blank when zero, then a digit, a point, two decimals.
std::string form_z9_99(long hundredths) {
    std::string d = four_digits(hundredths);
    std::string out = {d[0] == '0' ? ' ' : d[0], d[1], '.', d[2], d[3]};
    return out;
}

// ZZ99: the first two digits blank while they are leading zeros.
std::string form_zz99(long value) {
    std::string d = four_digits(value);
    if (d[0] == '0') {
        d[0] = ' ';
        if (d[1] == '0') d[1] = ' ';
    }
    return d;
}

// Digits grouped by thousands with commas, leading zeros (and the commas
// among them) blank, right-aligned in nine characters; zero is all blanks.
// Below 10,000 this is the Z,ZZZ form in its nine-character field.
std::string form_grouped_9(long value) {
    if (value <= 0) return std::string(9, ' ');
    std::string digits = std::to_string(value);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    if (grouped.size() < 9) grouped.insert(0, 9 - grouped.size(), ' ');
    return grouped;
}

// ZZ.ZZ from four digit characters (each counting by its low four bits, so
// spaces are zero): all blanks when zero; otherwise the whole part with
// leading zeros blank, a point and both decimals.
std::string form_zz_zz(std::string_view four) {
    std::string d(4, '0');
    int value = 0;
    for (size_t i = 0; i < 4; ++i) {
        int digit = i < four.size() ? (static_cast<unsigned char>(four[i]) & 0x0F) % 10 : 0;
        d[i] = static_cast<char>('0' + digit);
        value = value * 10 + digit;
    }
    if (value == 0) return std::string(5, ' ');
    std::string out = {d[0], d[1], '.', d[2], d[3]};
    if (out[0] == '0') {
        out[0] = ' ';
        if (out[1] == '0') out[1] = ' ';
    }
    return out;
}

std::string fixed_width(std::string_view text, size_t width) {
    std::string out(text.substr(0, std::min(text.size(), width)));
    out.resize(width, ' ');
    return out;
}

// Puts `text` into `line` so that it ends in column `last_column` (a long has
// at most 19 digits, so a total always fits after the text before it).
void place_ending_at(std::string& line, size_t last_column, std::string_view text) {
    line.replace(last_column - text.size(), text.size(), text);
}

}  // namespace

std::string format_meal_header(DateTime when) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d", when.month % 100, when.day % 100,
                  ((when.year % 100) + 100) % 100, when.hour % 100, when.minute % 100);
    return fixed_width(std::string(kMealMarker) + " " + text, kMealRecordLength);
}

std::string format_meal_item_record(const MealLine& item) {
    return fixed_width(item.food_name, 32) + "   " + form_z9_99(item.ounces_hundredths) + "  " +
           form_zz99(item.calories);
}

std::string format_meal_total_record(long meal_total) {
    std::string line = fixed_width("..........TOTAL CALORIES", kMealRecordLength);
    long total = std::max(0L, meal_total);
    place_ending_at(line, kMealRecordLength, total < 10000 ? form_zz99(total) : std::to_string(total));
    return line;
}

std::string format_meal_closing_record() {
    return fixed_width("~~~~~~~~~~", 36) + "~~~~~~~~~~";
}

std::string format_meal_item_print_line(const MealLine& item) {
    return fixed_width(item.food_name, 32) + "  " + form_z9_99(item.ounces_hundredths) + " " +
           form_grouped_9(item.calories % 10000);
}

std::string format_meal_total_print_line(long meal_total) {
    return fixed_width("*****TOTAL CALORIES", 40) + form_grouped_9(meal_total);
}

std::string format_exercise_print_line(std::string_view row) {
    std::string_view digits = row.size() > 25 ? row.substr(25, 4) : std::string_view{};
    return fixed_width(row, 25) + "    " + form_zz_zz(digits);
}

}  // namespace nutrilog
