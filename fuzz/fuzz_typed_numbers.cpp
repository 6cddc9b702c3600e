// SPDX-License-Identifier: MIT
// Typed-number reading, the rounded multiply and divide, and the edit forms:
// every result keeps its width and holds only what its form allows, and a
// number shown in a form reads back as the same digits.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fields/digit_field.hpp"
#include "fields/typed_amount.hpp"
#include "fields/weight_units.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

using namespace nutrilog;
using fuzz::check;

constexpr int kMaxDigits = 8;

// Every edit form the program shows, with the width and decimals of the
// field it shows.
struct FormUse {
    std::string_view form;
    int digits;
    int decimals;
};
constexpr FormUse kForms[] = {
    {"ZZ.ZZ-", 4, 2}, {"ZZZZ,ZZZ,ZZZ", 4, 0}, {"ZZZ,ZZZ", 5, 0}, {"Z,ZZZ", 4, 0}, {"ZZ.99", 4, 2}, {"Z9.99", 4, 2},
    {"ZZZZ9", 5, 0},  {"ZZZZ-", 4, 0},        {"ZZ99", 4, 0},    {"ZZ.ZZ", 4, 2}, {"Z9", 2, 0},    {"ZZ", 2, 0},
};

bool all_digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A field of `n` characters, each a digit or (a blank row) a space.
std::string field_of(FuzzedDataProvider& in, int n) {
    std::string field;
    const bool may_blank = in.ConsumeBool();
    for (int i = 0; i < n; ++i) {
        const auto pick = in.ConsumeIntegralInRange<int>(0, may_blank ? 10 : 9);
        field += pick == 10 ? ' ' : static_cast<char>('0' + pick);
    }
    return field;
}

void check_field(const FieldValue& v, int n, std::string_view what) {
    check(v.digits.size() == static_cast<std::size_t>(n), std::string(what) + ": width differs from n");
    check(all_digits(v.digits), std::string(what) + ": a character that is not a digit");
}

// The form's shape is kept: same width, '.' and ',' where the form has them
// (a ',' may be blanked), digits or blanks in the digit positions, '-' blank.
void check_shape(std::string_view shown, std::string_view form) {
    check(shown.size() == form.size(), "edit form output width differs from the form's");
    for (std::size_t i = 0; i < form.size(); ++i) {
        const char s = form[i];
        const char c = shown[i];
        const bool ok = s == '.'   ? c == '.' || c == ' '
                        : s == ',' ? c == ',' || c == ' '
                        : s == '-' ? c == ' '
                                   : c == ' ' || (c >= '0' && c <= '9');
        check(ok, "edit form output character does not fit its form position");
    }
}

void typed_text(FuzzedDataProvider& in) {
    const int n = in.ConsumeIntegralInRange(1, kMaxDigits);
    const int d = in.ConsumeIntegralInRange(0, n - 1);
    const std::string text = in.ConsumeRandomLengthString(64);
    const FieldValue v = parse_typed(text, n, d);
    check_field(v, n, "parse_typed");
    // One more whole-number digit holds everything that fitted, behind a zero.
    if (n < kMaxDigits) {
        const FieldValue wider = parse_typed(text, n + 1, d);
        if (v.fits) check(wider.fits && wider.digits == "0" + v.digits, "parse_typed: widening changed the value");
        check(wider.digits.substr(1) == v.digits, "parse_typed: low digits depend on the width");
    }
    // An amount reads as a typed number unless it holds a slash; a fraction
    // that reads keeps the width and widens like any number.
    const std::optional<FieldValue> amount = parse_amount(text, n, d);
    if (text.find('/') == std::string::npos) {
        check(amount && amount->digits == v.digits && amount->fits == v.fits, "parse_amount differs without a slash");
    } else if (amount) {
        check_field(*amount, n, "parse_amount");
        if (n < kMaxDigits && amount->fits) {
            const std::optional<FieldValue> wider = parse_amount(text, n + 1, d);
            check(wider && wider->fits && wider->digits == "0" + amount->digits, "parse_amount: widening changed the value");
        }
    }
    // A serving size with or without a unit: hundredths of an ounce within
    // the field when it fits, and a meaning only for a unit that converts.
    if (const std::optional<TypedOunces> ounces = parse_ounces(text)) {
        check(ounces->hundredths >= 0, "parse_ounces: a negative weight");
        check(!ounces->fits || ounces->hundredths <= 9999, "parse_ounces: fits but more than 99.99");
        check(ounces->meaning.empty() || ounces->meaning.ends_with(" OZ"), "parse_ounces: a meaning without ounces");
        if (text.find_first_of("gGkKlLbBoOzZ") == std::string::npos) {
            const std::optional<FieldValue> plain = parse_amount(text, 4, 2);
            check(plain && ounces->hundredths == plain->value() && ounces->fits == plain->fits && ounces->meaning.empty(),
                  "parse_ounces differs from parse_amount without a unit");
        }
    }
}

void rounded(FuzzedDataProvider& in) {
    const int xn = in.ConsumeIntegralInRange(1, kMaxDigits);
    const int xd = in.ConsumeIntegralInRange(0, xn - 1);
    const std::string x = field_of(in, xn);
    const int yn = in.ConsumeIntegralInRange(1, kMaxDigits);
    const int yd = in.ConsumeIntegralInRange(0, yn - 1);
    const std::string y = field_of(in, yn);
    const int n = in.ConsumeIntegralInRange(1, kMaxDigits);
    const int d = in.ConsumeIntegralInRange(0, n - 1);

    const FieldValue product = compute_rounded(x, xd, Operation::multiply, y, yd, n, d);
    check_field(product, n, "compute_rounded multiply");
    const FieldValue quotient = compute_rounded(x, xd, Operation::divide, y, yd, n, d);
    check_field(quotient, n, "compute_rounded divide");
    if (to_integer(y) == 0) check(to_integer(quotient.digits) == 0, "division by zero is not 0");
    if (to_integer(x) == 0) {
        check(to_integer(product.digits) == 0 && to_integer(quotient.digits) == 0, "0 times or by y is not 0");
    }
    // Times or by exactly 1 keeps x when the target has room for it.
    if (d == xd && n - d >= xn - xd) {
        const std::string one = "1" + std::string(static_cast<std::size_t>(yd), '0');
        const std::string expected = from_integer(to_integer(x), n);
        check(compute_rounded(x, xd, Operation::multiply, one, yd, n, d).digits == expected, "x times 1 is not x");
        check(compute_rounded(x, xd, Operation::divide, one, yd, n, d).digits == expected, "x by 1 is not x");
    }
}

void forms_in_use(FuzzedDataProvider& in) {
    const FormUse& use = kForms[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kForms) - 1)];
    const std::string field = field_of(in, use.digits);
    const std::string shown = format_edit(field, use.decimals, use.form);
    check_shape(shown, use.form);
    check(format_number(to_integer(field), use.decimals, use.form) == shown, "format_number and format_edit disagree");
    // What a form shows reads back as the field it came from (a blank field as zeros).
    const FieldValue back = parse_typed(shown, use.digits, use.decimals);
    check(back.fits && back.digits == from_integer(to_integer(field), use.digits),
          "a shown number does not read back as its field");
    // Any value at all keeps the form's width (the low-order digits show).
    const auto value = in.ConsumeIntegralInRange<long>(0, 99'999'999);
    check_shape(format_number(value, use.decimals, use.form), use.form);
}

// Forms made of the five symbols, on fields of any width the program uses.
void any_form(FuzzedDataProvider& in) {
    static constexpr char kSymbols[] = {'Z', '9', '.', ',', '-'};
    std::string form;
    const int width = in.ConsumeIntegralInRange(1, 16);
    for (int i = 0; i < width; ++i) form += kSymbols[in.ConsumeIntegralInRange<std::size_t>(0, 4)];
    const int n = in.ConsumeIntegralInRange(1, kMaxDigits);
    const int d = in.ConsumeIntegralInRange(0, n - 1);
    const std::string field = field_of(in, n);
    const std::string shown = format_edit(field, d, form);
    check(shown.size() == form.size(), "edit form output width differs from the form's");
    check(format_number(to_integer(field), d, form) == shown, "format_number and format_edit disagree");
    bool refused = false;
    try {
        (void)format_edit(field, d, form + "X");
    } catch (const std::invalid_argument&) {
        refused = true;
    }
    check(refused, "an unknown edit form symbol was taken");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: typed_text(in); break;
        case 1: rounded(in); break;
        case 2: forms_in_use(in); break;
        default: any_form(in); break;
    }
    return 0;
}
