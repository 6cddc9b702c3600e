// SPDX-License-Identifier: MIT
// F3 with nothing typed at the food-name prompt: the foods of the meals
// saved in the last 30 days, in the food list's own layout.
#include "meal/recent_foods.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/clock.hpp"
#include "base/text.hpp"
#include "history/latest_meals.hpp"
#include "mkdb/food_db_builder.hpp"
#include "support/food_list_screen.hpp"
#include "support/lookup_session.hpp"
#include "support/meal_text.hpp"
#include "support/scratch_dir.hpp"
#include "support/screen_text.hpp"

namespace nutrilog {
namespace {

using testing::saved_meal_text;
using Names = std::vector<std::string>;

constexpr DateTime kNow{2026, 12, 25, 8, 0};

std::string ranked(const std::string& bytes) {
    test::ScratchDir dir;
    test::write_bytes(dir / "MEALS.TXT", bytes);
    LatestMeals file(dir / "MEALS.TXT");
    EXPECT_TRUE(file.open());
    std::string out;
    for (const RecentFood& f : recent_foods(file, {2026, 12, 25}))
        out += f.name + " x" + std::to_string(f.times) + " @" + std::to_string(f.ounces_hundredths) + "; ";
    return out;
}

TEST(RecentFoods, TheMostOftenSavedFirstTiesTheLatestFirstAtTheLastSize) {
    const std::string bytes =
        saved_meal_text({2026, 11, 25, 7, 0}, {{"OLD FOOD", 100, 10}, {"EGG", 100, 75}}) +  // 31 days back
        saved_meal_text({2026, 11, 26, 7, 0}, {{"TOAST", 100, 70}}) +                       // 30th day: in
        saved_meal_text({2026, 12, 20, 7, 0}, {{"EGG", 200, 150}, {"COFFEE", 800, 5}}) +
        saved_meal_text({2026, 12, 24, 7, 0}, {{"EGG", 350, 260}, {"JAM", 50, 40}}) +
        saved_meal_text({2026, 12, 26, 7, 0}, {{"FUTURE", 100, 1}});  // after today: not recent
    EXPECT_EQ(ranked(bytes), "EGG x2 @350; JAM x1 @50; COFFEE x1 @800; TOAST x1 @100; ");
    EXPECT_EQ(ranked(""), "");
    EXPECT_EQ(ranked(saved_meal_text({2026, 10, 1, 7, 0}, {{"EGG", 100, 75}})), "");
}

// A meal of the last 30 days saved before much older ones (logged with
// --date, or under a clock set wrong) counts as any other, after those
// saved later.
TEST(RecentFoods, AMealOfTheWindowSavedBeforeOlderMealsCounts) {
    std::string old_meals;
    for (int day = 1; day <= 20; ++day) old_meals += saved_meal_text({2026, 6, day, 7, 0}, {{"PORRIDGE", 100, 60}});
    const std::string bytes = saved_meal_text({2026, 12, 2, 7, 0}, {{"TEA", 800, 2}, {"EGG", 100, 75}}) +
                              old_meals + saved_meal_text({2026, 12, 24, 7, 0}, {{"EGG", 200, 150}}) +
                              saved_meal_text({2026, 12, 10, 7, 0}, {{"TEA", 400, 1}});
    EXPECT_EQ(ranked(bytes), "TEA x2 @400; EGG x2 @200; ");
}

const Names kFoods = {"APPLE", "BACON", "COFFEE", "EGG, FRIED", "TOAST"};

std::vector<FoodRecord> records() {
    std::vector<Food> foods;
    for (std::size_t i = 0; i < kFoods.size(); ++i) foods.push_back({kFoods[i], static_cast<int>(50 + 10 * i)});
    return block_foods(foods).records;
}

struct RecentSession : testing::LookupSession {
    FixedClock clock{kNow};
    explicit RecentSession(const std::string& meals) : LookupSession(records(), false) {
        ctx.clock = &clock;
        ctx.meal_file = dir / "MEALS.TXT";
        if (!meals.empty()) food_fixture::write_file(dir / "MEALS.TXT", meals);
    }
    std::string line25() const {
        const std::string text = testing::text_at(screen(), 25, 1, 79);
        return std::string(trim_trailing_blanks(text));
    }
};

const std::string kMeals =
    saved_meal_text({2026, 12, 23, 7, 0}, {{"TOAST", 100, 70}, {"EGG, FRIED", 150, 100}}) +
    saved_meal_text({2026, 12, 24, 7, 0}, {{"GONE FOOD", 300, 90}, {"EGG, FRIED", 250, 180}});

TEST(RecentFoodsList, ShowsTheRecentFoodsInTheFoodListAndEnterTakesTheLastSize) {
    RecentSession s(kMeals);
    s.run("<F3>");
    EXPECT_EQ(testing::list_rows(s.screen())[0], "EGG, FRIED");
    EXPECT_EQ(testing::list_rows(s.screen())[1], "GONE FOOD");
    EXPECT_EQ(testing::list_rows(s.screen())[2], "TOAST");
    EXPECT_EQ(testing::list_bar_row(s.screen()), 1);
    // The database's calories per ounce, shown as a food list shows them.
    EXPECT_EQ(testing::text_at(s.screen(), 3, 55, 4), "  80");

    RecentSession chosen(kMeals);
    chosen.run("<F3><Enter><F10>");
    // 2.50 oz of the database's 80 calories an ounce, not the 180 saved.
    EXPECT_EQ(chosen.meal.table.row(1), (MealItem{"EGG, FRIED", 250, 200}));
}

TEST(RecentFoodsList, ANameGoneFromTheDatabaseIsShownButRefused) {
    RecentSession s(kMeals);
    s.run("<F3><Down><Enter>");
    EXPECT_EQ(s.line25(), "NO LONGER IN THE FOOD DATABASE: ADD IT BY HAND WITH F2");
    EXPECT_EQ(s.term.beeps(), 1);
    EXPECT_TRUE(s.meal.table.row_empty(1));
    // The list stays: the next row can be chosen.
    RecentSession next(kMeals);
    next.run("<F3><Down><Enter><Down><Enter><F10>");
    EXPECT_EQ(next.meal.table.row(1), (MealItem{"TOAST", 100, 90}));
}

TEST(RecentFoodsList, F3InTheListAsksForWordsAndKeepsTheList) {
    RecentSession s(kMeals);
    s.run("<F3><F3>");
    EXPECT_EQ(s.line25(), "F3 HERE NEEDS WORDS: ESC, TYPE SOME WORDS OF A NAME, THEN F3");
    EXPECT_EQ(s.term.beeps(), 1);
    EXPECT_EQ(testing::list_rows(s.screen())[0], "EGG, FRIED");
    // The word index is not built for it.
    EXPECT_FALSE(s.meal.word_index.has_value());
}

TEST(RecentFoodsList, NoRecentMealGetsTheBellAndANoteAtThePrompt) {
    for (const std::string& meals : {std::string(), saved_meal_text({2026, 9, 1, 7, 0}, {{"TOAST", 100, 70}})}) {
        RecentSession s(meals);
        s.run("<F3>");
        EXPECT_EQ(s.line25(), "NO MEALS SAVED IN THE LAST 30 DAYS: TYPE THE BEGINNING OF A FOOD NAME");
        EXPECT_EQ(s.term.beeps(), 1);
        EXPECT_EQ(testing::text_at(s.screen(), 21, 22, 1), "[");
    }
}

}  // namespace
}  // namespace nutrilog
