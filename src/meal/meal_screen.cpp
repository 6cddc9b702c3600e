#include "meal/meal_screen.hpp"

#include <string>
#include <string_view>

#include "console/console.hpp"
#include "fields/digit_field.hpp"
#include "meal/food_lookup.hpp"
#include "meal/manual_entry.hpp"
#include "meal/print_or_save.hpp"
#include "meal/meal_state.hpp"

namespace nutrilog {
namespace {

constexpr int kBoxColumn = 12;
constexpr int kBoxInnerWidth = 55;
constexpr int kFirstRowLine = 5;  // row k stands on line 4 + k
constexpr int kTotalLine = 18;    // the line of row 14, which never holds an item
// Below 10,000 the total takes the five cells 62-66; larger totals widen the
// field to the left so that the last digit stays in column 66.
constexpr long kWideTotal = 10000;

std::string box_line(char left, char fill, char right) {
    return left + std::string(kBoxInnerWidth, fill) + right;
}

void paint_table(Console& console, const MealTable& table) {
    FilledForm p;
    p.clear();
    p.text(1, 1, kLines * kColumns - kColumns, kBrightWhiteOnGreen, "");
    constexpr int kBoxWidth = kBoxInnerWidth + 2;
    p.text(2, kBoxColumn, kBoxWidth, kBrightWhiteOnBlue, box_line('\xC9', '\xCD', '\xBB'));
    p.text(3, kBoxColumn, kBoxWidth, kBrightWhiteOnBlue, "\xBA Item                             Oz/Size     Calories \xBA");
    p.text(4, kBoxColumn, kBoxWidth, kBrightWhiteOnBlue, box_line('\xC7', '\xC4', '\xB6'));
    for (int k = 1; k <= kMealRows; ++k)
        p.text(4 + k, kBoxColumn, kBoxWidth, kBrightWhiteOnBlue, box_line('\xBA', ' ', '\xBA'));
    p.text(kFirstRowLine + kMealRows, kBoxColumn, kBoxWidth, kBrightWhiteOnBlue, box_line('\xC8', '\xCD', '\xBC'));
    for (int k = 1; k <= kMealRows; ++k) {
        const MealRow& row = table.row(k);
        const int line = 4 + k;
        p.text(line, 14, 35, kBrightWhiteOnRed, row.food_name);
        p.text(line, 49, 6, kBrightWhiteOnRed, format_number(row.ounces, 2, "ZZ.ZZ-"));
        p.text(line, 55, 12, kBrightWhiteOnRed, format_number(row.calories, 0, "ZZZZ,ZZZ,ZZZ"));
    }
    console.show_screen(p.form, p.buffer);
}

void paint_total(Console& console, long total) {
    if (total == 0) return;
    console.display_at(kTotalLine, 35, "**TOTAL CALORIE COUNT**", kYellowOnRed);
    if (total < kWideTotal)
        console.display_at(kTotalLine, 62, format_number(total, 0, "Z,ZZZ"), kYellowOnRed);
    else
        console.display_at(kTotalLine, 60, format_number(total, 0, "ZZZ,ZZZ"), kYellowOnRed);
}

void paint_no_items_box(Console& console) {
    static constexpr std::string_view kLinesOfBox[] = {
        "************************", "No food items have been",  "chosen yet. See commands",
        "below to build your meal", "and get a calorie count.", "************************",
    };
    FilledForm p;
    int line = 7;
    for (std::string_view text : kLinesOfBox) p.text(line++, 27, 28, kYellowOnRed, text);
    console.show_screen(p.form, p.buffer);
}

void paint_title_and_keys(Console& console) {
    FilledForm p;
    p.text(1, 22, 42, kYellowOnGreen, "         Y O U R    M E A L");
    p.text(20, 22, 42, kYellowOnGreen, "        Meal Items listed above.");
    p.text(22, 1, 80, kYellowOnGreen, "ACTION:  F1= Find FOOD item using food database  F2= Manually enter FOOD item.");
    p.text(23, 1, 80, kYellowOnGreen, " KEYS    F5= Edit existing MEAL item.            F6= Print or Save Meal.");
    p.text(24, 1, 80, kYellowOnGreen, "         F9= Clear MEAL items.                  ESC= QUIT");
    p.text(22, 10, 2, kBrightWhiteOnGreen, "F1");
    p.text(22, 50, 2, kBrightWhiteOnGreen, "F2");
    p.text(23, 10, 2, kBrightWhiteOnGreen, "F5");
    p.text(23, 50, 2, kBrightWhiteOnGreen, "F6");
    p.text(24, 10, 2, kBrightWhiteOnGreen, "F9");
    p.text(24, 49, 3, kBrightWhiteOnGreen, "ESC");
    console.show_screen(p.form, p.buffer);
}

enum class MealKey { action_done, leave };

// Waits for a key the meal screen acts on and runs its action. Keys it does
// not act on leave the screen as it is and wait again.
MealKey run_meal_key(MealContext& ctx) {
    while (true) {
        switch (ctx.console.accept_key().number) {
            case keynum::kEsc:
                return MealKey::leave;
            case keynum::kF1:
                run_food_lookup(ctx);
                return MealKey::action_done;
            case keynum::kF2:
                add_item_by_hand(ctx);
                return MealKey::action_done;
            case keynum::kF5:
                edit_item(ctx);
                return MealKey::action_done;
            case keynum::kF6:
                print_or_save_meal(ctx);
                return MealKey::action_done;
            case keynum::kF9:
                ctx.meal.table.clear_all();
                return MealKey::action_done;
            default:
                break;
        }
    }
}

}  // namespace

void draw_meal_screen(MealContext& ctx) {
    MealState& meal = ctx.meal;
    meal.edit_mode = false;
    meal.meal_total = meal.table.total_calories();
    paint_table(ctx.console, meal.table);
    paint_total(ctx.console, meal.meal_total);
    if (meal.table.row_empty(1)) paint_no_items_box(ctx.console);
    paint_title_and_keys(ctx.console);
}

void show_meal_screen(MealContext& ctx) {
    do {
        draw_meal_screen(ctx);
    } while (run_meal_key(ctx) == MealKey::action_done);
}

}  // namespace nutrilog
