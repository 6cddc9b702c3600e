// Stands in for the serving-size dialog until it is merged: the food enters a
// free meal row at 1.00 ounces as the dialog puts it there, then F10 keeps it
// and ESC gives it up, the two keys that end the real dialog.
#include "meal/serving_dialog.hpp"

#include "console/console.hpp"

namespace nutrilog {

void add_chosen_food(MealContext& ctx, const ChosenFood& food) {
    MealTable& table = ctx.meal.table;
    int row = table.find_free_row();
    table.row(row).food_name = food.name;
    table.row(row).calories = food.calories;
    table.row(row).ounces = 100;
    while (true) {
        KeyStatus status = ctx.console.accept_key();
        if (status.number == keynum::kF10) return;
        if (status.number == keynum::kEsc) {
            table.row(row) = MealRow{};
            return;
        }
    }
}

}  // namespace nutrilog
