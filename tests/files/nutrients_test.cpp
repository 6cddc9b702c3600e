// SPDX-License-Identifier: MIT
#include "files/nutrients.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/food_csv.hpp"
#include "files/food_facts.hpp"
#include "mkdb/food_db_builder.hpp"
#include "support/food_fixture.hpp"

namespace nutrilog {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST(NutrientAmount, ReadsAmountsPer100GramsAndRefusesWhatIsNone) {
    struct Case {
        Nutrient nutrient;
        const char* field;
        std::optional<long> thousandths;
        const char* error;  // empty when it reads
    };
    const Case cases[] = {
        {Nutrient::protein, "", std::nullopt, ""},  // unknown, not zero
        {Nutrient::protein, "   ", std::nullopt, ""},
        {Nutrient::protein, "0", 0, ""},
        {Nutrient::protein, " 37.04 ", 37040, ""},
        {Nutrient::saturated_fat, "51.368", 51368, ""},
        {Nutrient::fat, ".5", 500, ""},
        {Nutrient::fat, "12.", 12000, ""},
        {Nutrient::fat, "0.0005", 1, ""},  // half up at the fourth decimal
        {Nutrient::fat, "0.00049", 0, ""},
        {Nutrient::fat, "100", 100000, ""},
        {Nutrient::fat, "100.0004", 100000, ""},
        {Nutrient::fat, "100.001", std::nullopt, "out of range: 100 g of a food holds 0 to 100 g"},
        {Nutrient::sodium, "38758", 38758000, ""},
        {Nutrient::sodium, "100001", std::nullopt, "out of range: 100 g of a food holds 0 to 100000 mg"},
        {Nutrient::vitamin_d, "10000", 10000000, ""},
        {Nutrient::vitamin_d, "1000000000000", std::nullopt, "out of range"},
        {Nutrient::protein, "-1", std::nullopt, "\"-1\" is not a number"},
        {Nutrient::protein, "1.2.3", std::nullopt, "is not a number"},
        {Nutrient::protein, "12 g", std::nullopt, "is not a number"},
        {Nutrient::protein, ".", std::nullopt, "is not a number"},
        {Nutrient::protein, "n/a", std::nullopt, "is not a number"},
    };
    for (const Case& c : cases) {
        NutrientAmount amount = read_nutrient_amount(c.nutrient, c.field);
        EXPECT_EQ(amount.thousandths, c.thousandths) << c.field;
        if (*c.error == '\0')
            EXPECT_THAT(amount.error, IsEmpty()) << c.field;
        else
            EXPECT_THAT(amount.error, HasSubstr(c.error)) << c.field;
    }
    EXPECT_EQ(nutrient_amount_text(51368), "51.368");
    EXPECT_EQ(nutrient_amount_text(12500), "12.5");
    EXPECT_EQ(nutrient_amount_text(0), "0");
    EXPECT_EQ(nutrient_amount_text(38758000), "38758");
}

TEST(NutrientAmount, AServingScalesThe100GramsAndTheLabelRoundsAsLabelsDo) {
    // 2.50 oz is 70.87375 g.
    EXPECT_EQ(nutrient_in_serving(37040, 250), 26252);    // 26.2516 g
    EXPECT_EQ(nutrient_in_serving(2310000, 250), 1637184);  // 1637.1836 mg
    EXPECT_EQ(nutrient_in_serving(100000, 9999), 2834667);  // 2834.6665 g, the most
    EXPECT_EQ(nutrient_in_serving(1, 1), 0);
    EXPECT_EQ(nutrient_in_serving(5000, 0), 0);
    EXPECT_EQ(label_amount_text(Nutrient::protein, 26252), "26.3 g");
    EXPECT_EQ(label_amount_text(Nutrient::fat, 49), "0.0 g");
    EXPECT_EQ(label_amount_text(Nutrient::sodium, 1637184), "1,637 mg");
    EXPECT_EQ(label_amount_text(Nutrient::iron, 1021), "1.0 mg");
    EXPECT_EQ(label_amount_text(Nutrient::vitamin_d, 29767), "30 IU");
    EXPECT_EQ(percent_daily_value(Nutrient::sodium, 1637184), 71);  // of 2,300 mg
    EXPECT_EQ(percent_daily_value(Nutrient::fat, 39000), 50);       // of 78 g
    EXPECT_EQ(percent_daily_value(Nutrient::vitamin_d, 4000), 1);    // 0.5 % of 800 IU, half up
    EXPECT_EQ(percent_daily_value(Nutrient::sugars, 10000), std::nullopt);
    EXPECT_EQ(percent_daily_value(Nutrient::trans_fat, 10000), std::nullopt);
}

TEST(FoodCsvNutrients, ColumnsByHeaderNameWithUnknownWhereACellOrColumnIsMissing) {
    FoodCsv list = parse_food_csv(
        "name,calories,Sodium,protein,measures\n"
        "BREAD,75,491,8.85,1 slice=28\n"
        "EGG,41,,12.56\n"
        "WATER,0\n");
    EXPECT_THAT(list.problems, IsEmpty());
    ASSERT_EQ(list.foods.size(), 3u);
    EXPECT_EQ(list.foods[0].facts.nutrients[Nutrient::sodium], 491000);
    EXPECT_EQ(list.foods[0].facts.nutrients[Nutrient::protein], 8850);
    EXPECT_EQ(list.foods[0].facts.nutrients[Nutrient::fat], std::nullopt);  // no column
    EXPECT_EQ(list.foods[1].facts.nutrients[Nutrient::sodium], std::nullopt);
    EXPECT_EQ(list.foods[1].facts.nutrients[Nutrient::protein], 12560);
    EXPECT_TRUE(list.foods[2].facts.empty());

    // What is written back has the columns of the facts some food has, in
    // the table's order.
    EXPECT_EQ(format_food_csv(list.foods),
              "name,calories,measures,protein,sodium\n"
              "BREAD,75,1 SLICE=28,8.85,491\n"
              "EGG,41,,12.56,\n"
              "WATER,0,,,\n");
}

TEST(FoodCsvNutrients, AnAmountThatIsNoNumberOrOutOfRangeIsRefusedByLineAndColumn) {
    FoodCsv list = parse_food_csv(
        "name,calories,protein,fat\n"
        "BREAD,75,8.85,3.3\n"
        "EGG,41,lots,9.5\n"
        "LARD,902,0,100.5\n"
        "OIL,884,0,-1\n");
    ASSERT_EQ(list.problems.size(), 3u);
    EXPECT_EQ(list.problems[0].line, 3u);
    EXPECT_EQ(list.problems[0].message, "the column protein: \"lots\" is not a number");
    EXPECT_EQ(list.problems[1].line, 4u);
    EXPECT_THAT(list.problems[1].message, HasSubstr("the column fat: \"100.5\" is out of range"));
    EXPECT_EQ(list.problems[2].line, 5u);
    EXPECT_THAT(list.problems[2].message, HasSubstr("the column fat: \"-1\""));
    ASSERT_EQ(list.foods.size(), 1u);  // a refused line is no food
    EXPECT_EQ(list.foods[0].food.name, "BREAD");

    // The program names the file too.
    food_fixture::TempDir dir;
    food_fixture::write_file(dir / "mine.csv", "name,calories,protein\n100% BRAN CEREAL,81,x\n");
    std::string err;
    EXPECT_NE(food_fixture::mkdb({(dir / "mine.csv").c_str(), (dir / "CALORIE.DAT").c_str()}, nullptr, &err), 0);
    EXPECT_THAT(err, HasSubstr("mine.csv:2: the column protein: \"x\" is not a number"));
}

// The fixture foods, every other one with some nutrients, a few with
// measures too.
std::vector<FoodWithFacts> foods_with_nutrients() {
    std::vector<FoodWithFacts> foods;
    for (const Food& food : food_fixture::foods()) foods.push_back({food, {}});
    for (std::size_t i = 0; i < foods.size(); i += 2) {
        Nutrients& n = foods[i].facts.nutrients;
        n[Nutrient::protein] = static_cast<long>(i) * 1000 + 125;
        n[Nutrient::sodium] = static_cast<long>(i) * 7000;
        if (i % 4 == 0) n[Nutrient::vitamin_c] = 0;  // known to be none
        if (i % 6 == 0) foods[i].facts.measures = {{"CUP", 24000}};
    }
    foods.back().facts.nutrients[Nutrient::vitamin_d] = 100'000'000;  // the most
    return foods;
}

TEST(FoodFactsNutrients, ARoundTripThroughTheDatabaseAndTheDump) {
    food_fixture::TempDir dir;
    const std::string csv = format_food_csv(foods_with_nutrients());
    food_fixture::write_file(dir / "foods.csv", csv);
    std::string err;
    ASSERT_EQ(food_fixture::mkdb({(dir / "foods.csv").c_str(), (dir / "CALORIE.DAT").c_str()}, nullptr, &err), 0)
        << err;
    EXPECT_EQ(food_fixture::read_file(dir / "CALORIE.DAT"), food_fixture::database_image());

    FoodFactsFile file(dir / "CALORIE.MSR");
    ASSERT_TRUE(file.open(dir / "CALORIE.DAT")) << file.fault();
    EXPECT_TRUE(file.has(FoodFactsFile::Section::measures));
    EXPECT_TRUE(file.has(FoodFactsFile::Section::nutrients));
    for (const FoodWithFacts& f : foods_with_nutrients()) {
        EXPECT_EQ(file.nutrients(f.food.name), f.facts.nutrients) << f.food.name;
        EXPECT_EQ(file.facts(f.food.name), f.facts) << f.food.name;
    }
    for (std::string_view name : {"", "0", "BACON 0", "ZZZZ"}) EXPECT_TRUE(file.nutrients(name).empty()) << name;

    std::string out;
    ASSERT_EQ(food_fixture::mkdb({"--dump", (dir / "CALORIE.DAT").c_str()}, &out), 0);
    EXPECT_EQ(out, csv);
}

TEST(FoodFactsNutrients, AnOlderFileOfMeasuresAloneHasNoNutrientSection) {
    food_fixture::TempDir dir;
    food_fixture::write_file(dir / "foods.csv", "name,calories,measures\n100% BRAN CEREAL,81,1 cup=62\nBREAD,75\n");
    ASSERT_EQ(food_fixture::mkdb({(dir / "foods.csv").c_str(), (dir / "CALORIE.DAT").c_str()}), 0);
    FoodFactsFile file(dir / "CALORIE.MSR");
    ASSERT_TRUE(file.open(dir / "CALORIE.DAT")) << file.fault();
    EXPECT_TRUE(file.has(FoodFactsFile::Section::measures));
    EXPECT_FALSE(file.has(FoodFactsFile::Section::nutrients));
    EXPECT_TRUE(file.nutrients("100% BRAN CEREAL").empty());

    // Nutrients alone: the file begins with their section.
    food_fixture::write_file(dir / "foods.csv", "name,calories,fat\n100% BRAN CEREAL,81,3.3\nBREAD,75\n");
    ASSERT_EQ(food_fixture::mkdb({(dir / "foods.csv").c_str(), (dir / "CALORIE.DAT").c_str()}), 0);
    EXPECT_TRUE(is_food_facts_file(dir / "CALORIE.MSR"));
    ASSERT_TRUE(file.open(dir / "CALORIE.DAT")) << file.fault();
    EXPECT_FALSE(file.has(FoodFactsFile::Section::measures));
    EXPECT_EQ(file.nutrients("100% BRAN CEREAL")[Nutrient::fat], 3300);
}

TEST(FoodFactsNutrients, ADamagedNutrientSectionTurnsTheFactsOff) {
    food_fixture::TempDir dir;
    food_fixture::write_file(dir / "foods.csv", format_food_csv(foods_with_nutrients()));
    ASSERT_EQ(food_fixture::mkdb({(dir / "foods.csv").c_str(), (dir / "CALORIE.DAT").c_str()}), 0);
    const std::string good = food_fixture::read_file(dir / "CALORIE.MSR");
    const std::size_t header = good.find("NUTRILOG-NUTRIENTS-1");
    ASSERT_NE(header, std::string::npos);
    const std::size_t first = header + 65;  // the first nutrient line
    auto changed = [&](std::size_t at, std::string_view bytes) {
        std::string copy = good;
        copy.replace(at, bytes.size(), bytes);
        return copy;
    };
    // The headers and sizes are checked at open; the nutrient lines when the
    // section is first read, which turns the whole file off just the same.
    struct Case {
        std::string bytes;
        std::string fault;
        bool at_open;
    };
    const Case cases[] = {
        {good.substr(0, good.size() - 183), "count does not match", true},
        {good.substr(0, good.size() - 1), "not a whole number of 183-byte lines", true},
        {changed(first + 32, "        x1"), "the protein field is not an amount", false},
        {changed(first + 32 + 10 * 5, " 100000001"), "the sodium field is not an amount", false},
        // Each field is blanks, or blanks and one to nine digits.
        {changed(first + 32, "1234567890"), "the protein field is not an amount", false},
        {changed(first + 32 + 10, "     1 000"), "the fat field is not an amount", false},
        {changed(first + 32 + 10 * 14, "\t      10"), "the vitamin_c field is not an amount", false},
        {changed(first + 32 + 10 * 14, "       -10"), "the vitamin_c field is not an amount", false},
        {changed(first + 182, " "), "does not end with a line end", false},
        {changed(first + 183, "0"), "the names are out of order", false},
        {changed(first + 183, good.substr(first, 32)), "more than 1 nutrient lines for one food", false},
        {changed(header + 21, "000000000009"), "built with different databases", true},
    };
    for (const auto& [bytes, fault, at_open] : cases) {
        food_fixture::write_file(dir / "CALORIE.MSR", bytes);
        FoodFactsFile file(dir / "CALORIE.MSR");
        EXPECT_EQ(file.open(dir / "CALORIE.DAT"), !at_open) << fault;
        EXPECT_FALSE(file.has(FoodFactsFile::Section::nutrients)) << fault;
        EXPECT_THAT(file.fault(), HasSubstr(fault));
        EXPECT_FALSE(file.is_open()) << fault;
        EXPECT_TRUE(file.measures("100% BRAN CEREAL").empty()) << fault;
        EXPECT_TRUE(file.nutrients("100% BRAN CEREAL").empty()) << fault;
    }
}

}  // namespace
}  // namespace nutrilog
