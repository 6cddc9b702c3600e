#include "meal/serving_dialog.hpp"

#include <initializer_list>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "fields/digit_field.hpp"
#include "console/printer_prompt.hpp"
#include "fields/weight_units.hpp"

namespace nutrilog {
namespace {

constexpr long kOneOunce = 100;
constexpr long kMostOunces = 9999;    // 99.99
constexpr long kMostCalories = 9999;  // what a meal row holds

constexpr int kBoxColumn = 17;
constexpr int kBoxTextWidth = 45;
constexpr int kPromptLine = 21;
constexpr int kPromptFieldColumn = 18;
constexpr int kPromptFieldWidth = 5;

constexpr std::string_view kBoxLines[] = {
    " You chose",
    "",
    " It has approx.      calories per serving.",
    " If serving size is not specified, then the",
    " serving size is approx 1.0 ounces.",
    "",
    " Hit F1 to change the serving size and have",
    " the calories re-calculated.",
    "",
    "         Serving Size <     >",
    "         Calories.....<     >",
    "",
    " Hit F5  to manually enter calories.",
    " Hit F10 to accept the calorie count.",
    " Hit ESC to ignore the item.",
};

struct KeyName {
    int line;
    std::string_view name;
};
constexpr KeyName kKeyNames[] = {{11, "F1"}, {17, "F5"}, {18, "F10"}, {19, "ESC"}};

std::string box_rule(char left, char right) {
    return std::string(1, left) + std::string(kBoxTextWidth, '\xCD') + std::string(1, right);
}

// The dialog's whole screen: the box, the food's name and calories per
// serving, the size and calories being worked with, the key names.
ScreenForm dialog_form() {
    ScreenForm form;
    form.clear();
    for (int line = 4; line <= 20; ++line) form.output(line, kBoxColumn, kBoxTextWidth + 2, kBrightWhiteOnRed);
    form.output(5, 29, kFoodNameWidth, kYellowOnRed);
    form.output(7, 34, 4, kYellowOnRed);
    form.output(14, 41, 5, kYellowOnRed);
    form.output(15, 41, 5, kYellowOnRed);
    for (const KeyName& k : kKeyNames)
        form.output(k.line, 23, static_cast<int>(k.name.size()), kBrightWhiteOnBlue);
    return form;
}

std::string dialog_buffer(const ChosenFood& food, const CurrentFood& current) {
    std::string buffer = box_rule('\xD5', '\xB8');
    for (std::string_view text : kBoxLines) buffer += "\xB3" + fit(text, kBoxTextWidth) + "\xB3";
    buffer += box_rule('\xD4', '\xBE');
    buffer += fit(food.name, kFoodNameWidth);
    buffer += format_number(food.calories, 0, "ZZZZ");
    buffer += format_number(current.ounces, 2, "Z9.99");
    buffer += format_number(current.calories, 0, "ZZZZ9");
    for (const KeyName& k : kKeyNames) buffer += k.name;
    return buffer;
}

// The one-line entry below the box: `texts` at line 21 (and 22), column 17,
// with the update field between the angle brackets of the first.
ScreenForm prompt_form(std::initializer_list<std::string_view> texts, FieldChars chars) {
    ScreenForm form;
    int line = kPromptLine;
    for (std::string_view text : texts) form.output(line++, kBoxColumn, static_cast<int>(text.size()), kYellowOnBlack);
    form.update(kPromptLine, kPromptFieldColumn, kPromptFieldWidth, kBrightWhiteOnBlack, chars);
    return form;
}

// Shows the entry with `shown` in its field until what is typed reads as a
// number of `n` digits with `d` decimals of at most `most` (an amount field
// also reads fractions); whatever key ends the entry, the value in the field
// is taken. A number too large, or a fraction that does not read, is refused
// with the bell and the field is offered again as it was.
struct TypedNumber {
    long value = 0;
    std::string meaning;  // what a typed unit meant, for line 25
};

TypedNumber ask_number(Console& console, std::initializer_list<std::string_view> texts, FieldChars chars,
                       const std::string& shown, int n, int d, long most) {
    const ScreenForm form = prompt_form(texts, chars);
    std::string prefix;
    for (std::string_view text : texts) prefix += text;
    while (true) {
        std::string buffer = prefix + shown;
        console.show_screen(form, buffer);
        console.accept_screen(form, buffer);
        const std::string_view typed_text = std::string_view(buffer).substr(prefix.size());
        std::optional<TypedOunces> typed;
        if (chars == FieldChars::amount) {
            typed = parse_ounces(typed_text);
        } else {
            FieldValue value = parse_typed(typed_text, n, d);
            typed = TypedOunces{value.value(), value.fits, {}};
        }
        if (typed && typed->fits && typed->hundredths <= most) return {typed->hundredths, typed->meaning};
        console.beep();
    }
}

constexpr std::string_view kSizePrompt = "<     >  Give new serving size, and hit ENTER.";
constexpr std::string_view kSizeHint = "              (up to 2 decimal places)        ";
constexpr std::string_view kCaloriePrompt = "<     >  Give new calorie count and hit ENTER.";
static_assert(kSizeHint.size() == 46);

class ServingDialog {
public:
    ServingDialog(MealContext& ctx, const ChosenFood& food)
        : console_(ctx.console), table_(ctx.meal.table), current_(ctx.meal.current), food_(food) {}

    void run() {
        take_food_in();
        const ScreenForm form = dialog_form();
        while (true) {
            console_.show_screen(form, dialog_buffer(food_, current_));
            if (!note_.empty()) console_.display_at(25, 1, fit(note_, kColumns - 1), kWhiteOnBlack);
            switch (wait_for_dialog_key()) {
                case keynum::kF1:
                    new_serving_size();
                    break;
                case keynum::kF5:
                    new_calorie_count();
                    break;
                case keynum::kF10:
                    return;
                case keynum::kEsc:
                    give_up();
                    return;
                default:
                    break;
            }
        }
    }

private:
    void take_food_in() {
        // A full meal gives its thirteenth row to the new food; keep that item
        // so that giving the food up can put it back.
        replaced_ = table_.row(kMealItemRows);
        target_row_ = table_.find_free_row();
        if (target_row_ != kMealItemRows) replaced_ = MealRow{};
        MealRow& row = table_.row(target_row_);
        row.food_name = fit(food_.name, kFoodNameWidth);
        row.calories = food_.calories;
        current_.calories = food_.calories;
        current_.ounces = kOneOunce;
        previous_size_ = kOneOunce;
        row.ounces = kOneOunce;
    }

    // F1, F5, F10 or ESC; any other key that ends the wait is ignored.
    uint8_t wait_for_dialog_key() {
        while (true) {
            uint8_t key = console_.accept_key().number;
            if (!note_.empty()) {
                // The note on line 25 stays until the next key.
                note_.clear();
                clear_message_line(console_);
            }
            if (key == keynum::kF1 || key == keynum::kF5 || key == keynum::kF10 || key == keynum::kEsc) return key;
        }
    }

    void new_serving_size() {
        TypedNumber typed = ask_number(console_, {kSizePrompt, kSizeHint}, FieldChars::amount,
                                       format_number(current_.ounces, 2, "Z9.99"), 4, 2, kMostOunces);
        long size = typed.value;
        std::optional<long> calories = recalculate_calories(current_.calories, size, previous_size_);
        if (!calories) {
            console_.beep();
            return;
        }
        note_ = typed.meaning;
        current_.ounces = size;
        current_.calories = *calories;
        previous_size_ = size;
        MealRow& row = table_.row(target_row_);
        row.ounces = current_.ounces;
        row.calories = current_.calories;
    }

    void new_calorie_count() {
        current_.calories = ask_number(console_, {kCaloriePrompt}, FieldChars::numeric,
                                       format_number(current_.calories, 0, "ZZZZ9"), 5, 0, kMostCalories)
                                .value;
        table_.row(target_row_).calories = current_.calories;
    }

    void give_up() {
        if (!replaced_.empty()) {
            table_.row(target_row_) = replaced_;
            return;
        }
        MealRow& row = table_.row(target_row_);
        row.food_name.assign(kFoodNameWidth, ' ');
        row.calories = 0;
        row.ounces = 0;
    }

    Console& console_;
    MealTable& table_;
    CurrentFood& current_;
    const ChosenFood& food_;
    int target_row_ = 1;
    long previous_size_ = kOneOunce;
    MealRow replaced_;
    std::string note_;  // for line 25: what a unit or a measure meant
};

}  // namespace

std::optional<long> recalculate_calories(long calories, long new_size, long previous_size) {
    FieldValue ratio =
        compute_rounded(from_integer(new_size, 4), 2, Operation::divide, from_integer(previous_size, 4), 2, 8, 5);
    if (!ratio.fits) return std::nullopt;
    FieldValue scaled = compute_rounded(from_integer(calories, 5), 0, Operation::multiply, ratio.digits, 5, 5, 0);
    if (!scaled.fits || scaled.value() > kMostCalories) return std::nullopt;
    return scaled.value();
}

void add_chosen_food(MealContext& ctx, const ChosenFood& food) { ServingDialog(ctx, food).run(); }

}  // namespace nutrilog
