// SPDX-License-Identifier: MIT
// nutrilog-meals --nutrients: the saved items' nutrients found by name in the
// food database.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.hpp"
#include "meals/meals_command.hpp"
#include "support/food_fixture.hpp"
#include "support/meal_text.hpp"

namespace nutrilog {
namespace {

using ::testing::HasSubstr;
using testing::saved_meal_text;

// Cheese with every figure the CSV gives, an egg without its sodium.
constexpr std::string_view kFoods =
    "name,calories,protein,fat,carbohydrate,fiber,sodium\n"
    "100% BRAN CEREAL,81\n"
    "CHEESE,113,25,33,1.3,0,620\n"
    "EGG,41,12.6,9.5,0.7,0,\n";

// Two days: cheese and an egg with a salad typed in, then cheese alone.
const std::string kMeals =
    saved_meal_text({2026, 12, 20, 8, 0}, {{"CHEESE", 200, 226}, {"EGG", 176, 72}}) +
    saved_meal_text({2026, 12, 20, 13, 0}, {{"MY SALAD", 500, 150}}) +
    saved_meal_text({2026, 12, 21, 8, 0}, {{"CHEESE", 200, 226}});

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

struct MealsNutrients : ::testing::Test {
    food_fixture::TempDir dir;
    FixedClock clock{{2026, 12, 24, 18, 0}};
    std::optional<std::uint64_t> piece_bytes;  // the environment's unless given
    std::optional<std::size_t> least_rows_per_run;

    explicit MealsNutrients(std::string_view foods = kFoods) {
        food_fixture::write_file(dir / "foods.csv", foods);
        std::string err;
        EXPECT_EQ(food_fixture::mkdb({(dir / "foods.csv").c_str(), (dir / "CALORIE.DAT").c_str()}, nullptr, &err), 0)
            << err;
    }

    // nutrilog-meals with `args`, the database found in the fixture's
    // directory unless --db names one.
    Outcome run(std::vector<std::string_view> args, const std::string& meals = kMeals) {
        food_fixture::write_file(dir / "MEALS.TXT", meals);
        const std::string file = (dir / "MEALS.TXT").string();
        args.push_back(file);
        std::ostringstream out, err;
        MealsEnvironment env{clock, true, 80, {}, {dir.path()}};
        if (piece_bytes) env.piece_bytes = *piece_bytes;
        if (least_rows_per_run) env.least_rows_per_run = *least_rows_per_run;
        int status = run_meals(args, env, out, err);
        return {status, out.str(), err.str()};
    }
};

constexpr std::string_view kNoOtherFigures =
    "\"saturated_fat\":null,\"trans_fat\":null,\"cholesterol\":null,";
constexpr std::string_view kNoMinerals =
    "\"sugars\":null,\"alcohol\":null,\"calcium\":null,\"iron\":null,\"potassium\":null,\"vitamin_d\":null,"
    "\"vitamin_c\":null}";

TEST_F(MealsNutrients, JsonGivesEveryNutrientOfTheServingAndNullWhereUnknown) {
    Outcome r = run({"--nutrients", "--json", "--to", "2026-12-20"});
    EXPECT_EQ(r.status, 0) << r.err;
    // 2.00 oz of cheese is 56.699 g; 1.76 oz of egg 49.895 g.
    EXPECT_EQ(r.out,
              "[\n"
              "{\"date\":\"2026-12-20\",\"time\":\"08:00\",\"meal\":1,\"food\":\"CHEESE\",\"ounces\":2.00,\"calories\":226,"
              "\"protein\":14.175,\"fat\":18.711," + std::string(kNoOtherFigures) +
                  "\"sodium\":351.534,\"carbohydrate\":0.737,\"fiber\":0," + std::string(kNoMinerals) + ",\n"
              "{\"date\":\"2026-12-20\",\"time\":\"08:00\",\"meal\":1,\"food\":\"EGG\",\"ounces\":1.76,\"calories\":72,"
              "\"protein\":6.287,\"fat\":4.74," + std::string(kNoOtherFigures) +
                  "\"sodium\":null,\"carbohydrate\":0.349,\"fiber\":0," + std::string(kNoMinerals) + ",\n"
              "{\"date\":\"2026-12-20\",\"time\":\"13:00\",\"meal\":2,\"food\":\"MY SALAD\",\"ounces\":5.00,\"calories\":150,"
              "\"protein\":null,\"fat\":null," + std::string(kNoOtherFigures) +
                  "\"sodium\":null,\"carbohydrate\":null,\"fiber\":null," + std::string(kNoMinerals) + "\n"
              "]\n");
}

TEST_F(MealsNutrients, CsvAddsTheColumnsAfterTheExistingOnes) {
    Outcome r = run({"--nutrients", "--csv", "--from", "2026-12-21"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "date,time,meal,food,ounces,calories,protein,fat,saturated_fat,trans_fat,cholesterol,sodium,"
              "carbohydrate,fiber,sugars,alcohol,calcium,iron,potassium,vitamin_d,vitamin_c\n"
              "2026-12-21,08:00,3,CHEESE,2.00,226,14.175,18.711,,,,351.534,0.737,0,,,,,,,\n");
    // Without --nutrients the rows are as they always were.
    EXPECT_EQ(run({"--csv", "--from", "2026-12-21"}).out,
              "date,time,meal,food,ounces,calories\n2026-12-21,08:00,3,CHEESE,2.00,226\n");
}

TEST_F(MealsNutrients, TheTableTotalsEachDayWithItsCoverage) {
    Outcome r = run({"--nutrients"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "DATE        MEALS  ITEMS  CALORIES      FAT_G  SAT_FAT_G    CARBS_G    FIBER_G   SUGARS_G  PROTEIN_G"
              "  SODIUM_MG  COVERAGE\n"
              // 150 of the 448 calories are the salad's: 66 % matched.
              "2026-12-20      2      3       448     >=23.5      >=0.0      >=1.1      >=0.0      >=0.0     >=20.5"
              "      >=352       66%\n"
              "2026-12-21      1      1       226       18.7      >=0.0        0.7        0.0      >=0.0       14.2"
              "        352      100%\n"
              "2 days, 674 calories, 337 a day\n"
              "Nutrients of the items found by name in the food database; COVERAGE is the share of the\n"
              "day's calories they hold; >= marks a total that some item of the day has no figure for.\n");
    // Read in pieces side by side (a day's meals in two of them), the same
    // sums; and from the start in one go.
    for (const std::uint64_t size : {0, 1, 150}) {
        piece_bytes = size;
        EXPECT_EQ(run({"--nutrients"}).out, r.out) << size;
    }
}

// Foods met again within a day and across days, days that come back after
// others, items without data and names alike in their length and first and
// last bytes: the pieces' sums by food are the whole file's sums per item.
TEST_F(MealsNutrients, TheTableReadInPiecesSumsAsTheWholeFileDoes) {
    const std::vector<std::pair<const char*, std::string>> files = {
        {"a food again in the next meal of the day",
         saved_meal_text({2026, 12, 20, 8, 0}, {{"CHEESE", 200, 226}, {"EGG", 176, 72}, {"CHEESE", 1, 1}}) +
             saved_meal_text({2026, 12, 20, 9, 0}, {{"CHEESE", 9999, 9999}, {"MY SALAD", 500, 150}})},
        {"a day that comes back after another",
         saved_meal_text({2026, 12, 20, 8, 0}, {{"EGG", 176, 72}}) +
             saved_meal_text({2026, 12, 21, 8, 0}, {{"CHEESE", 200, 226}}) +
             saved_meal_text({2026, 12, 20, 20, 0}, {{"EGG", 100, 41}, {"CHEESE", 50, 56}})},
        {"names alike but for their middle",
         saved_meal_text({2026, 12, 20, 8, 0}, {{"CHEESE SLICED THIN 1 OF A SET", 100, 100},
                                                  {"CHEESE SLICED THICK 1 OF A SET", 100, 100},
                                                  {"CHEESE SLICED THICK 2 OF A SET", 300, 90}, {"CHEESE", 300, 339}}) +
             saved_meal_text({2026, 12, 21, 8, 0}, {{"CHEESE SLICED THIN 1 OF A SET", 7, 7}, {"EGG", 5, 2}})},
        {"only items without data", saved_meal_text({2026, 12, 22, 8, 0}, {{"MY SALAD", 500, 150}})},
    };
    for (const auto& [what, meals] : files) {
        for (const std::vector<std::string_view>& args :
             {std::vector<std::string_view>{"--nutrients"},
              std::vector<std::string_view>{"--nutrients", "--from", "2026-12-21"}}) {
            piece_bytes = 0;
            const Outcome whole = run(args, meals);
            EXPECT_EQ(whole.status, 0) << whole.err;
            for (const std::uint64_t size : {1, 100, 400}) {
                piece_bytes = size;
                EXPECT_EQ(run(args, meals).out, whole.out) << what << ", pieces of " << size << " bytes";
            }
        }
    }
}

// The rows formatted side by side in runs of days, cut anywhere (between
// two days of a month, of a year, before a day without data, after the
// first day or before the last), are the rows of one run, written in date
// order whatever order the meals came in.
TEST_F(MealsNutrients, TheTableFormattedInRunsOfDaysIsTheTableOfOneRun) {
    const std::string meals =
        saved_meal_text({2026, 12, 31, 8, 0}, {{"CHEESE", 200, 226}, {"EGG", 176, 72}}) +
        saved_meal_text({2026, 1, 30, 8, 0}, {{"EGG", 100, 41}}) +
        saved_meal_text({2027, 1, 1, 8, 0}, {{"MY SALAD", 500, 150}}) +
        saved_meal_text({2026, 1, 31, 8, 0}, {{"CHEESE", 9999, 9999}}) +
        saved_meal_text({2026, 2, 1, 8, 0}, {{"CHEESE", 1, 1}, {"MY SALAD", 20, 5}}) +
        saved_meal_text({2026, 12, 31, 20, 0}, {{"EGG", 50, 20}}) +
        saved_meal_text({2027, 3, 2, 8, 0}, {{"EGG", 7, 3}});
    for (const std::vector<std::string_view>& args :
         {std::vector<std::string_view>{"--nutrients"}, std::vector<std::string_view>{"--nutrients", "--goal", "300"},
          std::vector<std::string_view>{"--nutrients", "--from", "2026-01-31", "--to", "2027-01-01"}}) {
        piece_bytes = 0;
        least_rows_per_run = 1 << 20;
        const Outcome one_run = run(args, meals);
        ASSERT_EQ(one_run.status, 0) << one_run.err;
        for (const std::uint64_t size : {0, 1, 300}) {
            for (const std::size_t rows : {1, 2, 3}) {
                piece_bytes = size;
                least_rows_per_run = rows;
                EXPECT_EQ(run(args, meals).out, one_run.out)
                    << args.back() << ", pieces of " << size << " bytes, runs of " << rows << " rows";
            }
        }
    }
}

TEST_F(MealsNutrients, TheRecipeRowCarriesTheNutrientsPer100GramsForTheBuilder) {
    Outcome r = run({"--nutrients", "--recipe", "1", "breakfast"});
    EXPECT_EQ(r.status, 0) << r.err;
    // 298 calories over 3.76 oz (106.594 g); the egg has no sodium figure.
    EXPECT_EQ(r.out,
              "name,calories,measures,protein,fat,saturated_fat,trans_fat,cholesterol,sodium,carbohydrate,fiber,"
              "sugars,alcohol,calcium,iron,potassium,vitamin_d,vitamin_c\n"
              "BREAKFAST,79,1 SERVING=106.59,19.196,22,,,,,1.019,0,,,,,,,\n");
    EXPECT_EQ(r.err, "");  // the egg has figures, if not all of them

    // A meal with an item of no data leaves every nutrient unknown, and says so.
    Outcome typed = run({"--nutrients", "--recipe", "2", "salad"});
    EXPECT_EQ(typed.status, 0);
    EXPECT_THAT(typed.out, HasSubstr("\nSALAD,30,1 SERVING=141.75,,,,,,,,,,,,,,,\n"));
    EXPECT_EQ(typed.err, "nutrilog-meals: 1 item of meal 2 with no nutrient data: the recipe's nutrients they "
                         "lack are left unknown\n");

    // What it writes, nutrilog-mkdb reads back.
    food_fixture::write_file(dir / "recipe.csv", r.out);
    std::string err;
    EXPECT_EQ(food_fixture::mkdb({(dir / "foods.csv").c_str(), (dir / "recipe.csv").c_str(),
                                  (dir / "MINE.DAT").c_str()},
                                 nullptr, &err),
              0)
        << err;
}

TEST_F(MealsNutrients, WithoutADatabaseWithNutrientsItSaysWhyWithStatusOne) {
    EXPECT_EQ(run({"--nutrients", "--db", (dir / "NONE.DAT").c_str()}).status, 1);
    std::filesystem::remove(dir / "CALORIE.MSR");
    Outcome gone = run({"--nutrients"});
    EXPECT_EQ(gone.status, 1);
    EXPECT_THAT(gone.err, HasSubstr("CALORIE.MSR cannot be used"));
    EXPECT_EQ(gone.out, "");

    // A damaged nutrient line is said as such, whichever way the file is read.
    ASSERT_EQ(food_fixture::mkdb({(dir / "foods.csv").c_str(), (dir / "CALORIE.DAT").c_str()}), 0);
    std::string facts = food_fixture::read_file(dir / "CALORIE.MSR");
    const std::size_t nutrients = facts.find("NUTRILOG-NUTRIENTS-1");
    ASSERT_NE(nutrients, std::string::npos);
    facts.replace(nutrients + 65 + 32, 10, "      12x4");
    food_fixture::write_file(dir / "CALORIE.MSR", facts);
    for (const std::uint64_t size : {0, 1}) {
        piece_bytes = size;
        Outcome damaged = run({"--nutrients"});
        EXPECT_EQ(damaged.status, 1);
        EXPECT_THAT(damaged.err, HasSubstr("CALORIE.MSR cannot be used: line 2: the protein field is not an amount"));
        EXPECT_EQ(damaged.out, "");
    }
    piece_bytes.reset();

    food_fixture::write_file(dir / "foods.csv", "name,calories,measures\n100% BRAN CEREAL,81,1 cup=62\n");
    ASSERT_EQ(food_fixture::mkdb({(dir / "foods.csv").c_str(), (dir / "CALORIE.DAT").c_str()}), 0);
    Outcome older = run({"--nutrients", "--json"});
    EXPECT_EQ(older.status, 1);
    EXPECT_THAT(older.err, HasSubstr("has no nutrients (an older build): rebuild it with nutrilog-mkdb"));
    EXPECT_EQ(older.out, "");

    for (std::vector<std::string_view> args : {std::vector<std::string_view>{"--db", "X.DAT"},
                                               std::vector<std::string_view>{"--nutrients", "--chart"}}) {
        Outcome usage = run(args);
        EXPECT_EQ(usage.status, 2) << args[0];
        EXPECT_THAT(usage.err, HasSubstr("Try 'nutrilog-meals --help'"));
    }
}

}  // namespace
}  // namespace nutrilog
