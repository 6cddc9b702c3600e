// SPDX-License-Identifier: MIT
// The fast-food guide's calories beside the USDA fast-food group (SR24) for
// the chains both cover: Burger King, Kentucky Fried Chicken, McDonald's and
// Wendy's. The guide keeps its own figures; this shows where they part from
// the USDA's, and data/README.md lists the same items.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fastfood/fastfood_tables.hpp"

namespace nutrilog {
namespace {

struct Counterpart {
    int chain;
    const char* item;     // as stored in the guide, "?" for an apostrophe
    const char* ndb;      // the USDA food
    const char* measure;  // its household measure that is one guide serving
    double servings = 1;  // of that measure
};

// Every guide item of those chains that names the same product as a USDA
// food. Where the guide names no size, the USDA's smallest is taken.
const Counterpart kCounterparts[] = {
    {2, "CHEESEBURGER", "21251", "1.0 item"},
    {2, "CHICKEN SANDWICH", "21259", "1.0 item"},
    {2, "CHICKEN TENDERS, 6 PC.", "21256", "6.0 pieces"},
    {2, "CROISSAN?WICH W/SAUSAGE", "21384", "1.0 item"},
    {2, "DOUBLE BEEF WHOPPER W/CHSE", "21255", "1.0 item"},
    {2, "FRENCH FRIES, REGULAR", "21249", "1.0 small serving"},
    {2, "FRENCH TOAST STICKS", "21386", "1.0 serving 5 sticks"},
    {2, "HAMBURGER", "21250", "1.0 item"},
    {2, "HASH BROWNS", "21387", "1.0 serving small"},
    {2, "VANILLA SHAKE", "21141", "1.0 small 12 fl oz"},
    {2, "WHOPPER", "21252", "1.0 item"},
    {2, "WHOPPER WITH CHEESE", "21253", "1.0 item"},
    {6, "BUTTERMILK BISCUIT", "21419", "1.0 biscuit"},
    {6, "COLE SLAW", "21420", "1.0 package"},
    {6, "EXTRA CRISPY CENTER BREAST", "21438", "1.0 breast, with skin"},
    {6, "EXTRA CRISPY DRUMSTICK", "21439", "1.0 drumstick, with skin"},
    {6, "EXTRA CRISPY THIGH", "21440", "1.0 thigh, with skin"},
    {6, "EXTRA CRISPY WING", "21441", "1.0 wing, with skin"},
    {6, "ORIGINAL RECIPE BREAST", "21434", "1.0 breast, with skin"},
    {6, "ORIGINAL RECIPE DRUMSTICK", "21435", "1.0 drumstick, with skin"},
    {6, "ORIGINAL RECIPE THIGH", "21436", "1.0 thigh, with skin"},
    {6, "ORIGINAL RECIPE WING", "21437", "1.0 wing, with skin"},
    {8, "APPLE PIE", "21324", "2.7 oz"},
    {8, "BIG MAC", "21237", "1.0 item"},
    {8, "BISCUIT W/BACON,EGG,CHEESE", "21360", "1.0 item 5 oz"},
    {8, "BISCUIT W/SAUSAGE", "21361", "1.0 item 4.1 oz"},
    {8, "BISCUIT W/SAUSAGE & EGG", "21362", "1.0 item 5.7 oz"},
    {8, "CHEESEBURGER", "21233", "1.0 item"},
    {8, "CHICKEN MCNUGGETS, 6 PC.", "21309", "6.0 pieces 3.4 oz"},
    {8, "CHOCOLATE SHAKE", "21331", "12.0 fl oz cup child size"},
    {8, "CHOCOLATY CHIP COOKIES", "21325", "2.0 oz"},
    {8, "EGG MCMUFFIN", "21357", "1.0 item 4.8 oz"},
    {8, "FILET-O-FISH", "21232", "1.0 item"},
    {8, "FRENCH FRIES, SMALL", "21238", "1.0 small serving"},
    {8, "FRENCH FRIES, MEDIUM", "21238", "1.0 medium serving"},
    {8, "FRENCH FRIES, LARGE", "21238", "1.0 large serving"},
    {8, "HAMBURGER", "21228", "1.0 item"},
    {8, "HASH BROWN POTATOES", "21319", "2.0 oz"},
    {8, "HOT CAKES W/BUTTER & SYRUP", "21365", "1.0 item"},
    {8, "HOT CARAMEL SUNDAE", "21335", "1.0 item 6.42 oz"},
    {8, "HOT FUDGE SUNDAE", "21336", "1.0 item 6.314 oz"},
    {8, "MCCHICKEN", "21355", "1.0 item"},
    {8, "MCDONALDLAND COOKIES", "21326", "2.0 oz"},
    {8, "PORK SAUSAGE", "21323", "1.5 oz"},
    {8, "QUARTER POUNDER", "21234", "1.0 item"},
    {8, "QUARTER POUNDER W/CHEESE", "21235", "1.0 item"},
    {8, "SAUSAGE MCMUFFIN", "21358", "1.0 item 4 oz"},
    {8, "SAUSAGE MCMUFFIN W/EGG", "21359", "1.0 item 5.7 oz"},
    {8, "SCRAMBLED EGGS", "21320", "2.0 eggs 3.6 oz"},
    {8, "SIDE SALAD", "21379", "1.0 item"},
    {8, "STRAWBERRY SHAKE", "21332", "12.0 fl oz cup child size"},
    {8, "STRAWBERRY SUNDAE", "21334", "1.0 item 6.279 oz"},
    {8, "VANILLA SHAKE", "21330", "12.0 fl oz cup child size"},
    {10, "CHICKEN SANDWICH", "21244", "1.0 item"},
    {10, "CRISPY CHICKEN NUGGETS, 6", "21246", "5.0 pieces", 6.0 / 5},
    {10, "FRENCH FRIES, REGULAR", "21247", "1.0 small Serving"},
    {10, "FRENCH FRIES, LARGE", "21247", "1.0 large Serving"},
    {10, "FROSTY DAIRY DESSERT, SM.", "21248", "1.0 small 12 oz. cup"},
    {10, "FROSTY DAIRY DESSERT, MED.", "21248", "1.0 medium 16 oz. cup"},
    {10, "JR. CHEESEBURGER", "21242", "1.0 item"},
    {10, "JR. HAMBURGER", "21241", "1.0 item"},
    {10, "SINGLE W/EVERYTHING", "21239", "1.0 item"},
};

// The items whose guide figure is more than 15 % from the USDA's.
const std::vector<std::string> kDifferByMoreThan15Percent = {
    "BKING CHEESEBURGER",
    "BKING CHICKEN SANDWICH",
    "BKING CHICKEN TENDERS, 6 PC.",
    "BKING FRENCH TOAST STICKS",
    "BKING HAMBURGER",
    "BKING HASH BROWNS",
    "BKING VANILLA SHAKE",
    "KTYFC BUTTERMILK BISCUIT",
    "KTYFC COLE SLAW",
    "KTYFC EXTRA CRISPY CENTER BREAST",
    "KTYFC EXTRA CRISPY DRUMSTICK",
    "KTYFC EXTRA CRISPY THIGH",
    "KTYFC ORIGINAL RECIPE BREAST",
    "KTYFC ORIGINAL RECIPE DRUMSTICK",
    "KTYFC ORIGINAL RECIPE THIGH",
    "MCDON BISCUIT W/SAUSAGE & EGG",
    "MCDON CHOCOLATY CHIP COOKIES",
    "MCDON FRENCH FRIES, LARGE",
    "MCDON HOT CAKES W/BUTTER & SYRUP",
    "MCDON MCCHICKEN",
    "MCDON MCDONALDLAND COOKIES",
    "MCDON PORK SAUSAGE",
    "MCDON SIDE SALAD",
    "MCDON VANILLA SHAKE",
    "WENDY FRENCH FRIES, LARGE",
    "WENDY FROSTY DAIRY DESSERT, SM.",
    "WENDY FROSTY DAIRY DESSERT, MED.",
};

struct UsdaFood {
    double kcal_per_100g = 0;
    std::map<std::string, double> grams;  // by household measure
};

std::map<std::string, UsdaFood> load_usda_fast_foods() {
    std::ifstream in(NUTRILOG_SOURCE_DIR "/data/usda/usda-sr24-energy.tsv");
    std::map<std::string, UsdaFood> foods;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cols;
        std::stringstream fields(line);
        for (std::string col; std::getline(fields, col, '\t');) cols.push_back(col);
        if (cols.size() < 5 || cols[1] != "21") continue;
        UsdaFood food{std::stod(cols[3]), {}};
        std::string measures = cols[4];
        for (std::size_t at = 0; at < measures.size();) {
            std::size_t end = measures.find(" | ", at);
            if (end == std::string::npos) end = measures.size();
            std::string measure = measures.substr(at, end - at);
            std::size_t eq = measure.rfind('=');
            food.grams[measure.substr(0, eq)] = std::stod(measure.substr(eq + 1));
            at = end + 3;
        }
        foods[cols[0]] = food;
    }
    return foods;
}

// The guide's calories for `item` of `chain`, or -1 when the chain has no such item.
int guide_calories(int chain, std::string_view item) {
    int current = 0;
    for (int row = 1; row <= kItemRows; ++row) {
        if (FastFoodItemTable::is_header(row)) {
            current = FastFoodItemTable::header_chain(row);
            continue;
        }
        std::string_view text = FastFoodItemTable::row(row);
        std::string_view name = text.substr(0, kItemNameWidth);
        name = name.substr(0, name.find_last_not_of(' ') + 1);
        if (current == chain && name == item) return std::stoi(std::string(text.substr(kItemNameWidth)));
    }
    return -1;
}

TEST(GuideVsUsdaTest, ItemsThatDifferByMoreThan15Percent) {
    std::map<std::string, UsdaFood> usda = load_usda_fast_foods();
    ASSERT_FALSE(usda.empty()) << "the USDA table was not read";
    std::vector<std::string> differ;
    for (const Counterpart& c : kCounterparts) {
        std::string label = std::string(FastFoodChainTable::code(c.chain)) + " " + c.item;
        std::replace(label.begin(), label.end(), '?', '\'');
        int guide = guide_calories(c.chain, c.item);
        ASSERT_GE(guide, 0) << label << ": not in the guide";
        ASSERT_TRUE(usda.count(c.ndb)) << label << ": USDA " << c.ndb << " is not a fast food";
        const UsdaFood& food = usda.at(c.ndb);
        ASSERT_TRUE(food.grams.count(c.measure)) << label << ": USDA " << c.ndb << " has no measure " << c.measure;
        double reference = food.kcal_per_100g * food.grams.at(c.measure) * c.servings / 100;
        double change = (guide - reference) / reference * 100;
        char row[120];
        std::snprintf(row, sizeof row, "%-33s guide %4d  USDA %4.0f  %+6.1f %%", label.c_str(), guide, reference,
                      change);
        std::cout << row << '\n';
        if (std::fabs(change) > 15) differ.push_back(label);
    }
    EXPECT_EQ(differ, kDifferByMoreThan15Percent);
}

}  // namespace
}  // namespace nutrilog
