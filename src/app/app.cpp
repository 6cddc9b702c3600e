#include "app/app.hpp"

#include <optional>

#include "app/title_screen.hpp"
#include "console/console.hpp"
#include "exercise/exercise_chart.hpp"
#include "fastfood/fastfood_guide.hpp"
#include "files/database_places.hpp"
#include "files/food_database.hpp"
#include "meal/food_lookup.hpp"
#include "meal/meal_context.hpp"
#include "meal/meal_screen.hpp"
#include "meal/meal_state.hpp"
#include "review/meal_review.hpp"

namespace nutrilog {
namespace {

enum class MenuChoice { meal, exercise, review, quit };

// Waits for one of the menu letters; everything else, extended keys included,
// is ignored without a redraw or a sound.
MenuChoice read_menu_choice(Console& console) {
    while (true) {
        KeyEvent key = console.wait_raw_key();
        if (key.extended) continue;
        switch (key.code) {
            case 'C': case 'c': return MenuChoice::meal;
            case 'E': case 'e': return MenuChoice::exercise;
            case 'M': case 'm': return MenuChoice::review;
            case 'Q': case 'q': return MenuChoice::quit;
            default: break;
        }
    }
}

}  // namespace

int run_nutrilog(AppServices& services) {
    Console& console = services.console;
    std::vector<std::filesystem::path> dirs = services.database_dirs;
    if (dirs.empty()) dirs.push_back(services.workdir);
    std::optional<std::filesystem::path> found = find_food_database(dirs);
    FoodDatabase foods(found.value_or(dirs.front() / "CALORIE.DAT"));
    FileStatus opened = found ? foods.open_input() : kStatusOpenFailed;
    if (!opened.ok()) {
        // fixfile mends a damaged database, not one that cannot be opened.
        services.start_error = !found ? "no CALORIE.DAT in " + list_dirs(dirs)
                               : opened == kStatusBadFile
                                   ? foods.path().string() + ": " + foods.fault() + "; run fixfile to repair it"
                                   : foods.path().string() + ": " + foods.fault();
        show_start_error_box(console);
        // A failed start is a failure to whatever started the program.
        return 1;
    }

    MealState meal;
    meal.food_name_help = stored_food_name_help();
    fix_help_apostrophes(meal.food_name_help);
    MealContext meal_ctx{console, meal, &foods, &services.clock, &services.printer, services.workdir,
                         run_fast_food_guide};

    while (true) {
        show_title_and_menu(console);
        switch (read_menu_choice(console)) {
            case MenuChoice::meal:
                show_meal_screen(meal_ctx);
                break;
            case MenuChoice::exercise:
                show_exercise_chart(console, services.printer);
                break;
            case MenuChoice::review:
                review_meals(console, services.workdir, services.printer);
                break;
            case MenuChoice::quit:
                foods.close();
                show_closing_screen(console);
                return 0;
        }
    }
}

}  // namespace nutrilog
