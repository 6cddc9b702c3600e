// SPDX-License-Identifier: MIT
#include "app/app.hpp"

#include <optional>

#include "app/title_screen.hpp"
#include "console/console.hpp"
#include "console/run_screen.hpp"
#include "exercise/exercise_chart.hpp"
#include "fastfood/fastfood_guide.hpp"
#include "history/dated_meals.hpp"
#include "history/daily_totals_screen.hpp"
#include "files/meal_file.hpp"
#include "files/database_places.hpp"
#include "files/food_database.hpp"
#include "files/food_facts.hpp"
#include "meal/food_lookup.hpp"
#include "meal/meal_context.hpp"
#include "meal/meal_screen.hpp"
#include "meal/meal_state.hpp"
#include "review/meal_review.hpp"

namespace nutrilog {
namespace {

// The title and menu until one of the menu letters; everything else, named
// keys included, is ignored without a redraw or a sound.
MenuChoice run_main_menu(Console& console) {
    return run_screen(console, draw_title_and_menu, [](Key key) {
        const std::optional<MenuChoice> choice = menu_choice(key);
        return choice ? OutcomeOf<MenuChoice>::done(*choice) : OutcomeOf<MenuChoice>::stay();
    });
}

}  // namespace

int run_nutrilog(AppServices& services) {
    Console& console = services.console;
    std::vector<std::filesystem::path> dirs = services.database_dirs;
    if (dirs.empty()) dirs.push_back(services.workdir);
    std::optional<std::filesystem::path> found = find_food_database(dirs);
    FoodDatabase foods(found.value_or(dirs.front() / "CALORIE.DAT"));
    const FileResult opened = found ? foods.open_input() : FileResult::open_failed;
    if (opened != FileResult::ok) {
        // fixfile mends a damaged database, not one that cannot be opened.
        services.start_error = !found ? "no CALORIE.DAT in " + list_dirs(dirs)
                               : opened == FileResult::damaged
                                   ? foods.path().string() + ": " + foods.fault() + "; run fixfile to repair it"
                                   : foods.path().string() + ": " + foods.fault();
        draw_start_error_box(console.screen());
        // A failed start is a failure to whatever started the program.
        return 1;
    }

    MealState meal;
    meal.food_name_help = stored_food_name_help();
    fix_help_apostrophes(meal.food_name_help);
    // Checked at the first F3 in the serving-size dialog; a missing or
    // damaged facts file only turns F3 off.
    FoodFactsFile facts(facts_path_for(foods.path()));
    MealContext meal_ctx{console, meal, &foods, &services.clock, &services.printer, services.meal_file,
                         run_fast_food_guide, &facts, services.workdir};
    meal_ctx.logging = services.logging;
    meal_ctx.goal = services.goal;
    meal_ctx.saved_calories = [&services](CalendarDate day) { return calories_saved_on(services.meal_file, day); };

    while (true) {
        switch (run_main_menu(console)) {
            case MenuChoice::meal:
                show_meal_screen(meal_ctx);
                break;
            case MenuChoice::exercise:
                show_exercise_chart(console, services.printer);
                break;
            case MenuChoice::review:
                review_meals(console, services.meal_file, services.printer, services.workdir);
                break;
            case MenuChoice::daily_totals:
                show_daily_totals(console, services.meal_file, services.workdir, services.goal);
                break;
            case MenuChoice::quit:
                foods.close();
                draw_closing_screen(console.screen());
                return 0;
        }
    }
}

}  // namespace nutrilog
