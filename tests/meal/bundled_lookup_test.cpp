#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/console.hpp"
#include "console/script_terminal.hpp"
#include "files/food_database.hpp"
#include "meal/food_lookup.hpp"
#include "meal/meal_context.hpp"
#include "meal/meal_state.hpp"

namespace nutrilog {
namespace {

// The row of the food list that carries the bar, as text.
std::string highlighted_row(const Screen& s) {
    for (int line = 3; line <= 18; ++line)
        if (s.at(line, 22).attr == 0x70) return s.text(line, 22, 38);
    return {};
}

// Typing each word at the food-name prompt, with the database the program
// ships, opens a page whose bar is on a food of that name with a plausible
// count per ounce.
TEST(BundledDatabase, TypedWordsLandOnTheirFood) {
    const std::filesystem::path file = std::filesystem::path(NUTRILOG_BINARY_DIR) / "CALORIE.DAT";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "the build has not made CALORIE.DAT";
    FoodDatabase foods(file);
    ASSERT_TRUE(foods.open_input().ok());
    struct Case {
        const char* typed;
        const char* lands_on;
        long low, high;  // calories per ounce
    };
    const Case cases[] = {
        {"ba", "BACON", 100, 200},      {"APPLE", "APPLE", 10, 30},      {"BANANA", "BANANA", 20, 35},
        {"BACON", "BACON", 100, 200},   {"BEEF", "BEEF", 40, 120},       {"BREAD", "BREAD", 60, 90},
        {"BROCCOLI", "BROCCOLI", 5, 15}, {"BUTTER", "BUTTER", 180, 215}, {"CHEESE", "CHEESE", 80, 130},
        {"CHICKEN", "CHICKEN", 30, 90}, {"COFFEE", "COFFEE", 0, 5},      {"EGG", "EGG", 35, 50},
        {"MILK", "MILK", 10, 25},       {"OATMEAL", "OATMEAL", 15, 110}, {"ORANGE", "ORANGE", 10, 20},
        {"PASTA", "PASTA", 30, 110},    {"PEANUT BUTTER", "PEANUT BUTTER", 160, 180},
        {"PIZZA", "PIZZA", 60, 90},     {"POTATO", "POTATO", 15, 35},    {"RICE", "RICE", 30, 105},
        {"SALMON", "SALMON", 35, 70},   {"TOMATO", "TOMATO", 4, 8},      {"TUNA", "TUNA", 25, 60},
        {"YOGURT", "YOGURT", 12, 30},
    };
    for (const Case& c : cases) {
        ScriptTerminal term;
        term.push("<F1>");
        term.push(std::string(c.typed) + "<Enter>");
        Console console(term);
        MealState meal;
        MealContext ctx{console, meal, &foods, nullptr, nullptr, {}, {}};
        EXPECT_THROW(run_food_lookup(ctx), ScriptExhausted);
        std::string row = highlighted_row(console.screen());
        EXPECT_EQ(row.rfind(c.lands_on, 0), 0u) << c.typed << " landed on " << row;
        long calories = std::atol(row.substr(33).c_str());
        EXPECT_GE(calories, c.low) << c.typed << ": " << row;
        EXPECT_LE(calories, c.high) << c.typed << ": " << row;
    }
}

}  // namespace
}  // namespace nutrilog
