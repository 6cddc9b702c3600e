#include "meal/manual_entry.hpp"

#include <string>
#include <string_view>

#include "console/console.hpp"
#include "fields/digit_field.hpp"
#include "console/printer_prompt.hpp"
#include "fields/weight_units.hpp"
#include "files/line_layouts.hpp"
#include "meal/meal_state.hpp"

namespace nutrilog {
namespace {

constexpr long kMaxOunces = 9999;    // 99.99 in hundredths
constexpr long kMaxCalories = 9999;  // what a meal row holds
constexpr int kNameColumn = 12;
constexpr int kOuncesColumn = 54;
constexpr int kCaloriesColumn = 75;
constexpr int kNumberWidth = 5;

ScreenForm manual_entry_form() {
    ScreenForm form;
    form.output(21, 1, 1, kBrightWhiteOnBlack).erase(kColumns);
    form.output(22, 1, kColumns, kYellowOnBlack);
    form.output(23, 1, kColumns, kYellowOnBlack);
    form.output(24, 1, kColumns, kYellowOnBlack);
    form.output(24, 5, 3, kBrightWhiteOnBlack);
    form.output(24, 47, 5, kBrightWhiteOnBlack);
    form.update(22, kNameColumn, kFoodNameWidth, kBrightWhiteOnBlack);
    form.update(22, kOuncesColumn, kNumberWidth, kBrightWhiteOnBlack, FieldChars::amount);
    form.update(22, kCaloriesColumn, kNumberWidth, kBrightWhiteOnBlack, FieldChars::numeric);
    return form;
}

std::string manual_entry_buffer(const CurrentFood& food) {
    std::string labels(kColumns, ' ');
    labels.replace(0, 10, "Food Name:");
    labels.replace(45, 7, "Ounces:");
    labels.replace(59, 14, "Calorie Count:");
    std::string buffer = " ";
    buffer += labels;
    buffer += std::string(kColumns, ' ');
    buffer += fit("Hit F10 when done. Leave blank to ignore. Use ENTER key to move between flds.", kColumns);
    buffer += "F10";
    buffer += "ENTER";
    buffer += fit(food.food_name, kFoodNameWidth);
    buffer += format_number(food.ounces, 2, "ZZ.99");
    buffer += format_number(food.calories % 10000, 0, "Z,ZZZ");
    return buffer;
}

// Takes the typed fields into `food`. A number that does not fit its field,
// or ounces typed as a fraction or weight that does not read, keeps the food's
// previous value; returns false when one was refused. `meaning` says what a
// unit typed with the ounces meant.
bool take_fields(const std::string& buffer, size_t name_offset, CurrentFood& food, std::string& meaning) {
    food.food_name = buffer.substr(name_offset, kFoodNameWidth);
    bool all_taken = true;
    const std::optional<TypedOunces> ounces = parse_ounces(buffer.substr(name_offset + kFoodNameWidth, kNumberWidth));
    if (ounces && ounces->fits && ounces->hundredths <= kMaxOunces) {
        food.ounces = ounces->hundredths;
        meaning = ounces->meaning;
    } else {
        all_taken = false;
    }
    FieldValue calories = parse_typed(buffer.substr(name_offset + kFoodNameWidth + kNumberWidth, kNumberWidth), 5, 0);
    if (calories.fits && calories.value() <= kMaxCalories)
        food.calories = calories.value();
    else
        all_taken = false;
    return all_taken;
}

void to_capitals(std::string& name) {
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void write_row(MealRow& row, const CurrentFood& food) {
    row.food_name = fit(food.food_name, kFoodNameWidth);
    row.ounces = food.ounces;
    row.calories = food.calories % 10000;
}

int bar_offset(int item) { return kBarFirstOffset + kColumns * (item - 1); }

void paint_bar(Console& console, int item, TextAttr attr) {
    console.write_attributes(bar_offset(item), kBarWidth, std::string(kBarWidth, static_cast<char>(attr.byte)));
}

// The highest item the bar can reach: the items before the first empty row.
int last_pointable_item(const MealTable& table) {
    for (int n = 1; n <= kMealItemRows; ++n)
        if (table.row_empty(n)) return n - 1;
    return kMealItemRows;
}

// Moves the bar with Up and Down (wrapping at both ends) until ENTER, which
// gives the item pointed at, or ESC, which gives 0.
int point_at_item(Console& console, int last_item) {
    int item_pointer = 1;
    int highlighted = 0;
    while (true) {
        if (item_pointer == 0) item_pointer = last_item;
        if (item_pointer > last_item) item_pointer = 1;
        if (highlighted != 0) paint_bar(console, highlighted, kBrightWhiteOnRed);
        paint_bar(console, item_pointer, kHighlightBar);
        highlighted = item_pointer;

        bool moved = false;
        while (!moved) {
            KeyEvent key = console.wait_raw_key();
            if (!key.extended && key.code == keycode::kEsc) return 0;
            if (!key.extended && key.code == keycode::kEnter) return item_pointer;
            if (key.extended && key.code == scancode::kUp) {
                --item_pointer;
                moved = true;
            } else if (key.extended && key.code == scancode::kDown) {
                ++item_pointer;
                moved = true;
            } else {
                console.beep();
                console.park_cursor();
            }
        }
    }
}

void show_edit_prompt(Console& console) {
    constexpr std::string_view kPrompt = "Use Arrows to point at item. ENTER=Choice. ESC=Quit";
    ScreenForm form;
    form.output(21, 1, 1, kBrightWhiteOnGreen).erase(4 * kColumns);
    form.output(22, 14, static_cast<int>(kPrompt.size()), kYellowOnGreen);
    console.show_screen(form, " " + std::string(kPrompt));
    console.park_cursor();
}

}  // namespace

uint8_t run_manual_entry(MealContext& ctx) {
    Console& console = ctx.console;
    CurrentFood& food = ctx.meal.current;
    const ScreenForm form = manual_entry_form();
    const size_t name_offset = static_cast<size_t>(form.buffer_size() - kFoodNameWidth - 2 * kNumberWidth);
    std::string meaning;  // what a unit typed with the ounces meant, shown on line 25 until the next key
    while (true) {
        std::string buffer = manual_entry_buffer(food);
        console.show_screen(form, buffer);
        if (ctx.meal.edit_mode) {
            console.display_at(24, 20, "Use    to DELETE item.", kYellowOnBlack);
            console.display_at(24, 24, "F5", kBrightWhiteOnBlack);
        }
        if (!meaning.empty()) console.display_at(25, 1, fit(meaning, kColumns - 1), kWhiteOnBlack);
        const uint8_t key = console.accept_screen(form, buffer).number;
        if (!meaning.empty()) clear_message_line(console);
        meaning.clear();
        if (!take_fields(buffer, name_offset, food, meaning)) {
            console.beep();
            continue;
        }
        if (key == keynum::kF10 || (key == keynum::kF5 && ctx.meal.edit_mode)) {
            to_capitals(food.food_name);
            // A saved item line beginning with the marker would read back as
            // the header of a meal.
            if (key == keynum::kF10 && food.food_name.starts_with(kMealMarker)) {
                console.beep();
                continue;
            }
            return key;
        }
    }
}

void add_item_by_hand(MealContext& ctx) {
    MealState& meal = ctx.meal;
    meal.current = CurrentFood{};
    run_manual_entry(ctx);
    if (fit(meal.current.food_name, kFoodNameWidth).find_first_not_of(' ') == std::string::npos) return;
    write_row(meal.table.row(meal.table.find_free_row()), meal.current);
}

void edit_item(MealContext& ctx) {
    MealState& meal = ctx.meal;
    if (meal.table.row_empty(1)) return;
    show_edit_prompt(ctx.console);
    const int item = point_at_item(ctx.console, last_pointable_item(meal.table));
    if (item == 0) return;
    MealRow& row = meal.table.row(item);
    meal.current = CurrentFood{row.food_name, row.ounces, row.calories};
    meal.edit_mode = true;
    if (run_manual_entry(ctx) == keynum::kF5)
        meal.table.delete_row(item);
    else
        write_row(row, meal.current);
}

}  // namespace nutrilog
