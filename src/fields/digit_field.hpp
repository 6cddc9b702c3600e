// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace nutrilog {

// Numbers are fixed-width strings of ASCII digits, most significant first,
// with implied decimals: "0150" with two decimals is 1.50. Each character
// counts by its low four bits, so a field of blanks is zero.

// The value of the digits.
long to_integer(std::string_view field);
// The n low-order decimal digits of `value`'s magnitude, leading zeros
// included.
std::string from_integer(long value, int n);

// A number stored in a field of n digits with d decimals. `fits` is false
// when its whole-number part had more digits than the field holds: `digits`
// then holds the cut value the plain store would give, and a screen refuses
// the input instead of storing it.
struct FieldValue {
    std::string digits;
    bool fits = true;
    long value() const { return to_integer(digits); }
};

// Reads typed text into n digits with d decimals: digits in order, the first
// '.' starts the decimals, '+', '-', "CR" and "DB" are signs (ignored for
// unsigned results), every other character is skipped. Extra decimals are
// dropped without rounding.
FieldValue parse_typed(std::string_view text, int n, int d);

enum class Operation { multiply, divide };

// x (with xd decimals) times or divided by y (with yd decimals), formed
// exactly, rounded half up at the d-th decimal, stored in n digits with d
// decimals (`fits` as for parse_typed). A zero divisor gives 0. Operands
// hold at most 8 digits.
FieldValue compute_rounded(std::string_view x, int xd, Operation op, std::string_view y, int yd, int n, int d);

// The characters an edit form (symbols Z 9 . , -) shows for `field` with d
// implied decimals. Any other symbol in `form` throws std::invalid_argument.
std::string format_edit(std::string_view field, int d, std::string_view form);
// The same for a non-negative integer holding the value times 10^d; a
// negative value throws std::invalid_argument.
std::string format_number(long value, int d, std::string_view form);

// `index` when 1 <= index <= size; otherwise the orderly stop of the program
// with "Run time error number: 153" and status 1.
int checked_index(long index, long size);

}  // namespace nutrilog
