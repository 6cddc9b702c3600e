// SPDX-License-Identifier: MIT
// F4 in the serving-size dialog: the food's nutrition facts for the serving
// size as it stands.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/script_terminal.hpp"
#include "files/food_database.hpp"
#include "files/food_facts.hpp"
#include "meal/meal_context.hpp"
#include "meal/meal_screen.hpp"
#include "meal/meal_state.hpp"
#include "meal/serving_dialog.hpp"
#include "support/food_fixture.hpp"
#include "support/screen_text.hpp"
#include "base/text.hpp"

namespace nutrilog {
namespace {

using testing::attrs_are;
using testing::lines;
using testing::screen_dump;
using testing::text_at;

// The meal builder on a database and its facts file.
struct Rig {
    FoodDatabase foods;
    FoodFactsFile facts;
    ScriptTerminal term;
    Console con{term};
    MealState meal;
    MealContext ctx{.console = con, .meal = meal, .foods = &foods, .meal_file = {}, .fast_food_guide = {},
                    .facts = &facts};

    explicit Rig(const std::filesystem::path& database) : foods(database), facts(facts_path_for(database)) {
        if (foods.open_input() != FileResult::ok) throw std::runtime_error(foods.fault());
    }

    void run_meal_screen(std::string_view script) {
        term.push(script);
        EXPECT_THROW(show_meal_screen(ctx), ScriptExhausted);
    }
    void choose(const Food& food, std::string_view script) {
        term.push(script);
        EXPECT_THROW(add_chosen_food(ctx, food), ScriptExhausted);
    }
    const Screen& screen() const { return con.screen(); }
};

// The bundled database's row of the box for `label`: its amount.
double amount_in_row(const Screen& s, std::string_view label) {
    for (int line = 2; line <= 24; ++line) {
        const std::string text = text_at(s, line, 18, 45);
        if (text.find(label) != std::string::npos && text.find(label) <= 3) {
            std::string number = text.substr(21, 8);
            std::erase(number, ',');
            return std::stod(number);
        }
    }
    ADD_FAILURE() << "no row " << label;
    return 0;
}

// The USDA figure per 100 g of the food with the number `ndb`.
double usda_figure(std::string_view ndb, std::string_view column) {
    std::ifstream in(std::string(NUTRILOG_SOURCE_DIR) + "/data/usda/usda-sr24-nutrients.tsv");
    std::string line;
    std::getline(in, line);
    std::vector<std::string> header;
    std::istringstream names(line);
    for (std::string name; std::getline(names, name, '\t');) header.push_back(name);
    while (std::getline(in, line)) {
        if (!line.starts_with(ndb)) continue;
        std::istringstream cells(line);
        std::string cell;
        for (const std::string& name : header) {
            std::getline(cells, cell, '\t');
            if (name == column) return std::stod(cell);
        }
    }
    ADD_FAILURE() << "no " << column << " for " << ndb;
    return 0;
}

TEST(NutritionFacts, BaconAtTwoAndAHalfOuncesShowsTheUsdaFiguresScaled) {
    Rig rig(std::filesystem::path(NUTRILOG_BINARY_DIR) / "CALORIE.DAT");
    rig.run_meal_screen("<F1>ba<Enter><Enter><F1>2.5<Enter><F4>");
    const Screen& s = rig.screen();
    ASSERT_EQ(text_at(s, 3, 18, 6), " BACON");
    ASSERT_EQ(text_at(s, 4, 18, 29), " Serving size  2.50 oz (71 g)");
    const double grams = 2.5 * 28.3495;
    // BACON is USDA 10124, "Pork, cured, bacon, cooked, pan-fried".
    const std::pair<std::string_view, std::string_view> rows[] = {
        {"Protein", "protein_g"}, {"Total Fat", "fat_g"}, {"Sodium", "sodium_mg"}};
    for (const auto& [label, column] : rows) {
        const double expected = usda_figure("10124", column) * grams / 100;
        EXPECT_NEAR(amount_in_row(s, label), expected, expected * 0.01) << label;
    }
}

// A fixture food with known figures: 100 g of it hold 10 g protein, 78 g
// fat (100 % of the daily value in 100 g), 2,300 mg sodium, no trans fat
// figure.
constexpr std::string_view kFoods =
    "name,calories,protein,fat,saturated_fat,cholesterol,sodium,carbohydrate,fiber,sugars,calcium,iron,"
    "potassium,vitamin_d,vitamin_c\n"
    "100% BRAN CEREAL,81\n"
    "CHEESE,113,10,78,20,300,2300,27.5,2.8,5,130,1.8,470,80,9\n"
    "SALT,0\n";

struct FixtureRig {
    food_fixture::TempDir dir;
    std::unique_ptr<Rig> rig;
    explicit FixtureRig(std::string_view csv = kFoods, bool nutrients = true) {
        food_fixture::write_file(dir / "foods.csv", csv);
        std::string err;
        if (food_fixture::mkdb({(dir / "foods.csv").c_str(), (dir / "CALORIE.DAT").c_str()}, nullptr, &err) != 0)
            throw std::runtime_error(err);
        if (!nutrients) std::filesystem::remove(dir / "CALORIE.MSR");
        rig = std::make_unique<Rig>(dir / "CALORIE.DAT");
    }
};

TEST(NutritionFacts, TheBoxIsALabelInTheDialogsColoursForTheSizeAsItStands) {
    FixtureRig f;
    // 3.5274 oz is 100 g; the size field takes 3.53 (100.07 g). F5's typed
    // calories do not change the facts: they follow the size.
    f.rig->choose({"CHEESE", 113, FoodSource::database}, "<F1>100g<Enter><F5>999<Enter><F4>");
    EXPECT_EQ(screen_dump(f.rig->screen(), 2, 24), lines(R"(
                ╒══════════════ NUTRITION FACTS ══════════════╕
................RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR.................
                │ CHEESE                                      │
................RrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrR.................
                │ Serving size  3.53 oz (100 g)               │
................RrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrR.................
                ╞═════════════════════════════════════════════╡
................RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR.................
                │ Calories                 399                │
................RrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrR.................
                │                            % Daily Value*   │
................RrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrR.................
                │ Total Fat               78.1 g      100%    │
................RrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrR.................
                │   Saturated Fat         20.0 g      100%    │
................RrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrR.................
                │   Trans Fat                ?                │
................RrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrR.................
                │ Cholesterol              300 mg     100%    │
................RrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrR.................
                │ Sodium                 2,302 mg     100%    │
................RrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrR.................
                │ Total Carbohydrate      27.5 g       10%    │
................RrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrR.................
                │   Dietary Fiber          2.8 g       10%    │
................RrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrR.................
                │   Total Sugars           5.0 g              │
................RrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrR.................
                │ Protein                 10.0 g       20%    │
................RrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrR.................
                ╞═════════════════════════════════════════════╡
................RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR.................
                │ Vitamin D                 80 IU      10%    │
................RrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrR.................
                │ Calcium                  130 mg      10%    │
................RrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrR.................
                │ Iron                     1.8 mg      10%    │
................RrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrR.................
                │ Potassium                470 mg      10%    │
................RrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrR.................
                │ Vitamin C                  9 mg      10%    │
................RrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrR.................
                │ ? unknown   * US daily values   F4 ESC=back │
................RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRBBRBBBRRRRRRR.................
                ╘═════════════════════════════════════════════╛
................RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR.................
)"));
    // The figures follow the size, never the calories typed with F5.
    EXPECT_EQ(f.rig->meal.table.row(1).calories, 999);

    // ESC or F4 closes the box; the dialog stands as it was.
    for (std::string_view close : {"<Esc>", "<F4>"}) {
        FixtureRig again;
        again.rig->choose({"CHEESE", 113, FoodSource::database}, "<F4>" + std::string(close));
        EXPECT_EQ(text_at(again.rig->screen(), 5, 18, 10), " You chose") << close;
        EXPECT_EQ(text_at(again.rig->screen(), 2, 17, 1), " ") << close;
        EXPECT_EQ(again.rig->term.beeps(), 0);
    }
}

TEST(NutritionFacts, WithoutFactsTheBellAndLine25SayWhyAndNoBoxShows) {
    struct Case {
        const char* name;
        std::string_view csv;
        bool facts_file;
        Food food;
        std::string_view note;
    };
    constexpr std::string_view kMeasuresOnly = "name,calories,measures\n100% BRAN CEREAL,81,1 cup=62\nCHEESE,113,1 slice=28\n";
    const Case cases[] = {
        {"fast food", kFoods, true, {"CHEESE", 300, FoodSource::fast_food}, "A fast-food item has no nutrition facts."},
        {"typed in", kFoods, true, {"CHEESE", 300, FoodSource::typed}, "A food typed in has no nutrition facts."},
        {"no facts file", kFoods, false, {"CHEESE", 113, FoodSource::database},
         "No nutrition facts: the food-facts file CALORIE.MSR is missing or damaged."},
        {"an older facts file", kMeasuresOnly, true, {"CHEESE", 113, FoodSource::database},
         "No nutrients in CALORIE.MSR (an older build): rebuild it with nutrilog-mkdb."},
        {"a food without figures", kFoods, true, {"SALT", 0, FoodSource::database},
         "USDA gives no nutrients for this food."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureRig f(c.csv, c.facts_file);
        f.rig->choose(c.food, "<F4>");
        EXPECT_EQ(f.rig->term.beeps(), 1);
        EXPECT_EQ(text_at(f.rig->screen(), 25, 1, c.note.size()), c.note);
        EXPECT_EQ(text_at(f.rig->screen(), 5, 18, 10), " You chose");
    }

    // A damaged facts file is no facts file.
    FixtureRig damaged;
    food_fixture::write_file(damaged.dir / "CALORIE.MSR", "NUTRILOG-NUTRIENTS-1 garbage\n");
    damaged.rig->choose({"CHEESE", 113, FoodSource::database}, "<F4>");
    EXPECT_EQ(damaged.rig->term.beeps(), 1);
    EXPECT_EQ(text_at(damaged.rig->screen(), 25, 1, 20), "No nutrition facts: ");

    // So is one whose nutrient lines are damaged, which shows only once they are read.
    FixtureRig damaged_nutrients;
    std::string facts = food_fixture::read_file(damaged_nutrients.dir / "CALORIE.MSR");
    const std::size_t nutrients = facts.find("NUTRILOG-NUTRIENTS-1");
    ASSERT_NE(nutrients, std::string::npos);
    facts.replace(nutrients + 65 + 32, 10, "      12x4");
    food_fixture::write_file(damaged_nutrients.dir / "CALORIE.MSR", facts);
    damaged_nutrients.rig->choose({"CHEESE", 113, FoodSource::database}, "<F4>");
    EXPECT_EQ(damaged_nutrients.rig->term.beeps(), 1);
    constexpr std::string_view kDamaged = "No nutrition facts: the food-facts file CALORIE.MSR is missing or damaged.";
    EXPECT_EQ(text_at(damaged_nutrients.rig->screen(), 25, 1, kDamaged.size()), kDamaged);
}

// Cheese with every figure, an egg without its sodium, and a salad typed in.
constexpr std::string_view kMealFoods =
    "name,calories,protein,fat,carbohydrate,fiber,sodium\n"
    "100% BRAN CEREAL,81\n"
    "CHEESE,113,25,33,1.3,0,620\n"
    "EGG,41,12.6,9.5,0.7,0,\n";

TEST(MealNutrients, AThreeItemMealWithATypedInItemTotalsWhatIsKnownAndSaysAtLeast) {
    FixtureRig f(kMealFoods);
    MealTable& table = f.rig->meal.table;
    table.row(1) = MealItem{"CHEESE", 200, 226};  // 56.699 g
    table.row(2) = MealItem{"MY SALAD", 500, 150};
    table.row(3) = MealItem{"EGG", 176, 72};      // 49.895 g
    f.rig->run_meal_screen("<F4>");
    EXPECT_EQ(f.rig->term.beeps(), 0);
    const Screen& s = f.rig->screen();
    EXPECT_EQ(text_at(s, 1, 22, 42), "    M E A L    N U T R I E N T S          ");
    EXPECT_EQ(screen_dump(s, 3, 9), lines(R"(
║ Item                         Oz  Protein      Fat    Carbs    Fiber   Sodium ║
BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB
║                                        g        g        g        g       mg ║
BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB
╟──────────────────────────────────────────────────────────────────────────────╢
BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB
║ CHEESE                     2.00     14.2     18.7      0.7      0.0      352 ║
BRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRB
║ MY SALAD                   5.00        ?        ?        ?        ?        ? ║
BRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRB
║ EGG                        1.76      6.3      4.7      0.3      0.0        ? ║
BRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRB
║                                                                              ║
BRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRB
)"));
    // 14.17 + 6.29 g protein, 18.71 + 4.74 g fat; no sodium figure for the egg.
    EXPECT_EQ(screen_dump(s, 20, 23), lines(R"(
║                                 at least at least at least at least at least ║
BrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrB
║ MEAL TOTAL                          20.5     23.5      1.1      0.0      352 ║
BrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrB
╚══════════════════════════════════════════════════════════════════════════════╝
BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB
 1 item of 3 has no nutrient data: 150 of the meal's 448 calories.
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg
)"));

    // ESC goes back to the meal screen, the meal as it was.
    f.rig->run_meal_screen("<F4><Esc>");
    EXPECT_EQ(text_at(s, 1, 22, 42), fit("         Y O U R    M E A L", 42));
    EXPECT_EQ(table.row(2), (MealItem{"MY SALAD", 500, 150}));
}

TEST(MealNutrients, WithoutNutrientsOrItemsTheBellAndANote) {
    const std::pair<bool, std::string_view> cases[] = {
        {false, "No nutrition facts: the food-facts file CALORIE.MSR is missing or damaged."},
        {true, "The meal has no items yet."},
    };
    for (const auto& [facts_file, note] : cases) {
        FixtureRig f(kMealFoods, facts_file);
        f.rig->run_meal_screen("<F4>");
        EXPECT_EQ(f.rig->term.beeps(), 1);
        EXPECT_EQ(text_at(f.rig->screen(), 25, 1, note.size()), note);
        EXPECT_EQ(text_at(f.rig->screen(), 1, 22, 42), fit("         Y O U R    M E A L", 42));
    }
}

}  // namespace
}  // namespace nutrilog
