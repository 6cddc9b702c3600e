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

// Fields painted from one buffer: each output adds its text to the buffer in
// entry order, cut or padded to the field's width.
struct PaintedForm {
    ScreenForm form;
    std::string buffer;

    void output(int line, int column, int width, std::string_view text, TextAttr attr) {
        form.output(line, column, width, attr);
        buffer += fit(text, static_cast<size_t>(width));
    }
};

std::string box_line(char left, char fill, char right) {
    return left + std::string(kBoxInnerWidth, fill) + right;
}

void paint_table(Console& console, const MealTable& table) {
    PaintedForm p;
    p.form.clear();
    p.output(1, 1, kLines * kColumns - kColumns, "", kBrightWhiteOnGreen);
    constexpr int kBoxWidth = kBoxInnerWidth + 2;
    p.output(2, kBoxColumn, kBoxWidth, box_line('\xC9', '\xCD', '\xBB'), kBrightWhiteOnBlue);
    p.output(3, kBoxColumn, kBoxWidth, "\xBA Item                             Oz/Size     Calories \xBA",
             kBrightWhiteOnBlue);
    p.output(4, kBoxColumn, kBoxWidth, box_line('\xC7', '\xC4', '\xB6'), kBrightWhiteOnBlue);
    for (int k = 1; k <= kMealRows; ++k)
        p.output(4 + k, kBoxColumn, kBoxWidth, box_line('\xBA', ' ', '\xBA'), kBrightWhiteOnBlue);
    p.output(kFirstRowLine + kMealRows, kBoxColumn, kBoxWidth, box_line('\xC8', '\xCD', '\xBC'), kBrightWhiteOnBlue);
    for (int k = 1; k <= kMealRows; ++k) {
        const MealRow& row = table.row(k);
        const int line = 4 + k;
        p.output(line, 14, 35, row.food_name, kBrightWhiteOnRed);
        p.output(line, 49, 6, format_number(row.ounces, 2, "ZZ.ZZ-"), kBrightWhiteOnRed);
        p.output(line, 55, 12, format_number(row.calories, 0, "ZZZZ,ZZZ,ZZZ"), kBrightWhiteOnRed);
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
    PaintedForm p;
    int line = 7;
    for (std::string_view text : kLinesOfBox) p.output(line++, 27, 28, text, kYellowOnRed);
    console.show_screen(p.form, p.buffer);
}

void paint_title_and_keys(Console& console) {
    PaintedForm p;
    p.output(1, 22, 42, "         Y O U R    M E A L", kYellowOnGreen);
    p.output(20, 22, 42, "        Meal Items listed above.", kYellowOnGreen);
    p.output(22, 1, 80, "ACTION:  F1= Find FOOD item using food database  F2= Manually enter FOOD item.",
             kYellowOnGreen);
    p.output(23, 1, 80, " KEYS    F5= Edit existing MEAL item.            F6= Print or Save Meal.", kYellowOnGreen);
    p.output(24, 1, 80, "         F9= Clear MEAL items.                  ESC= QUIT", kYellowOnGreen);
    p.output(22, 10, 2, "F1", kBrightWhiteOnGreen);
    p.output(22, 50, 2, "F2", kBrightWhiteOnGreen);
    p.output(23, 10, 2, "F5", kBrightWhiteOnGreen);
    p.output(23, 50, 2, "F6", kBrightWhiteOnGreen);
    p.output(24, 10, 2, "F9", kBrightWhiteOnGreen);
    p.output(24, 49, 3, "ESC", kBrightWhiteOnGreen);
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
    meal.from_fast_food = false;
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
