#include "meal/meal_screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/meal_rig.hpp"
#include "support/screen_text.hpp"

namespace nutrilog {
namespace {

using testing::attrs_are;
using testing::MealRig;
using testing::screen_dump;
using testing::text_at;

const std::string kIndent(11, ' ');

std::string box_row(std::string_view inner) { return kIndent + "\xBA" + fit(inner, 55) + "\xBA"; }

std::string no_items_row(std::string_view text) { return box_row(std::string(14, ' ') + std::string(text)); }

std::string empty_meal_dump() {
    std::vector<std::string> lines = {
        std::string(30, ' ') + "Y O U R    M E A L",
        kIndent + "\xC9" + std::string(55, '\xCD') + "\xBB",
        kIndent + "\xBA Item" + std::string(29, ' ') + "Oz/Size     Calories \xBA",
        kIndent + "\xC7" + std::string(55, '\xC4') + "\xB6",
        box_row(""),
        box_row(""),
        no_items_row("************************"),
        no_items_row("No food items have been"),
        no_items_row("chosen yet. See commands"),
        no_items_row("below to build your meal"),
        no_items_row("and get a calorie count."),
        no_items_row("************************"),
    };
    for (int line = 13; line <= 18; ++line) lines.push_back(box_row(""));
    lines.push_back(kIndent + "\xC8" + std::string(55, '\xCD') + "\xBC");
    lines.push_back(std::string(29, ' ') + "Meal Items listed above.");
    lines.push_back("");
    lines.push_back("ACTION:  F1= Find FOOD item using food database  F2= Manually enter FOOD item.");
    lines.push_back(" KEYS    F5= Edit existing MEAL item.            F6= Print or Save Meal.");
    lines.push_back("         F9= Clear MEAL items.                  ESC= QUIT");
    lines.push_back("");
    std::string dump;
    for (const auto& l : lines) dump += l + "\n";
    return dump;
}

TEST(MealScreen, EmptyMealIsDrawnExactlyAndF5AndF9ChangeNothing) {
    for (const char* script : {"", "<F9>", "<F5>", "<F9><F5><F9>"}) {
        SCOPED_TRACE(script);
        MealRig rig;
        rig.meal.edit_mode = true;
        EXPECT_THROW(rig.show(script), ScriptExhausted);
        // F5 on an empty meal comes straight back: the keys run out on the
        // meal screen itself, not in the pointing prompt.
        EXPECT_EQ(screen_dump(rig.screen()), empty_meal_dump());
        EXPECT_FALSE(rig.meal.edit_mode);
        EXPECT_EQ(rig.meal.meal_total, 0);
        EXPECT_EQ(rig.term.beeps(), 0);
    }
}

TEST(MealScreen, EmptyMealColours) {
    MealRig rig;
    EXPECT_THROW(rig.show(""), ScriptExhausted);
    const Screen& s = rig.screen();
    EXPECT_TRUE(attrs_are(s, 1, 1, 21, 0x2F));
    EXPECT_TRUE(attrs_are(s, 1, 22, 63, 0x2E));
    EXPECT_TRUE(attrs_are(s, 1, 64, 80, 0x2F));
    for (int line : {2, 3, 4, 19}) EXPECT_TRUE(attrs_are(s, line, 12, 68, 0x1F)) << line;
    for (int line = 5; line <= 18; ++line) {
        EXPECT_TRUE(attrs_are(s, line, 12, 13, 0x1F)) << line;
        EXPECT_TRUE(attrs_are(s, line, 67, 68, 0x1F)) << line;
        EXPECT_TRUE(attrs_are(s, line, 1, 11, 0x2F)) << line;
        EXPECT_TRUE(attrs_are(s, line, 69, 80, 0x2F)) << line;
        const bool in_box = line >= 7 && line <= 12;
        EXPECT_TRUE(attrs_are(s, line, 14, 26, 0x4F)) << line;
        EXPECT_TRUE(attrs_are(s, line, 27, 54, in_box ? 0x4E : 0x4F)) << line;
        EXPECT_TRUE(attrs_are(s, line, 55, 66, 0x4F)) << line;
    }
    EXPECT_TRUE(attrs_are(s, 20, 22, 63, 0x2E));
    EXPECT_TRUE(attrs_are(s, 21, 1, 80, 0x2F));
    // The key names stand out in bright white over the yellow key lines.
    struct KeyName { int line, column; const char* name; };
    for (KeyName k : {KeyName{22, 10, "F1"}, {22, 50, "F2"}, {23, 10, "F5"}, {23, 50, "F6"}, {24, 10, "F9"},
                      {24, 49, "ESC"}}) {
        const int width = static_cast<int>(std::string_view(k.name).size());
        EXPECT_EQ(text_at(s, k.line, k.column, width), k.name);
        EXPECT_TRUE(attrs_are(s, k.line, k.column, k.column + width - 1, 0x2F)) << k.name;
        EXPECT_EQ(s.at(k.line, k.column + width).attr, 0x2E) << k.name;
    }
    EXPECT_TRUE(attrs_are(s, 22, 1, 9, 0x2E));
    EXPECT_EQ(s.at(25, 80).attr, 0x00);
}

TEST(MealScreen, RowsShowNameOuncesAndCaloriesInTheirForms) {
    MealRig rig;
    rig.put(1, "APPLE", 100, 250);
    rig.put(2, "BREAD, WHITE", 1250, 1234);
    rig.put(3, "TEA", 50, 0);
    EXPECT_THROW(rig.show(""), ScriptExhausted);
    const Screen& s = rig.screen();
    EXPECT_EQ(text_at(s, 5, 13, 55), " " + fit("APPLE", 35) + " 1.00 " + "         250" + " ");
    EXPECT_EQ(text_at(s, 6, 14, 53), fit("BREAD, WHITE", 35) + "12.50 " + "       1,234");
    EXPECT_EQ(text_at(s, 7, 14, 53), fit("TEA", 35) + "  .50 " + std::string(12, ' '));
    EXPECT_EQ(text_at(s, 8, 14, 53), std::string(53, ' '));
    // Row 1 holds an item: no no-items box.
    EXPECT_TRUE(attrs_are(s, 7, 14, 66, 0x4F));
    EXPECT_EQ(text_at(s, 18, 35, 32), "**TOTAL CALORIE COUNT**    1,484");
    EXPECT_EQ(rig.meal.meal_total, 1484);
}

TEST(MealScreen, TotalLineShowsTheTrueTotalEndingInColumn66) {
    struct Case {
        std::vector<long> calories;
        std::string number;  // right-aligned in columns 58-66; empty: no total line
    };
    const std::vector<Case> cases = {
        {{0, 0}, ""},
        {{5}, "5"},
        {{999, 1}, "1,000"},
        {{9000, 999}, "9,999"},
        {{5000, 5000}, "10,000"},
        {std::vector<long>(13, 9999), "129,987"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        MealRig rig;
        long sum = 0;
        for (size_t i = 0; i < c.calories.size(); ++i) {
            rig.put(static_cast<int>(i) + 1, "FOOD", 100, c.calories[i]);
            sum += c.calories[i];
        }
        EXPECT_THROW(rig.show(""), ScriptExhausted);
        const Screen& s = rig.screen();
        EXPECT_EQ(rig.meal.meal_total, sum);
        if (c.number.empty()) {
            EXPECT_EQ(text_at(s, 18, 14, 53), std::string(53, ' '));
            EXPECT_TRUE(attrs_are(s, 18, 14, 66, 0x4F));
            EXPECT_EQ(text_at(s, 5, 55, 12), std::string(12, ' '));  // zero calories show blank
            continue;
        }
        const int first = 67 - static_cast<int>(c.number.size());
        EXPECT_EQ(text_at(s, 18, 35, 32), "**TOTAL CALORIE COUNT**" + std::string(first - 58, ' ') + c.number);
        EXPECT_TRUE(attrs_are(s, 18, 35, 57, 0x4E));
        EXPECT_TRUE(attrs_are(s, 18, first, 66, 0x4E));
        EXPECT_EQ(s.at(18, 58).attr, 0x4F);
        EXPECT_EQ(s.at(18, 67).attr, 0x1F);
    }
}

TEST(MealScreen, NoItemsBoxCoversTheListWhenRowOneIsEmpty) {
    MealRig rig;
    rig.put(1, "", 150, 300);  // a name blanked in an edit keeps its numbers
    rig.put(2, "SOUP", 800, 120);
    rig.put(3, "BREAD", 200, 150);
    EXPECT_THROW(rig.show(""), ScriptExhausted);
    const Screen& s = rig.screen();
    EXPECT_EQ(text_at(s, 5, 14, 53), std::string(35, ' ') + " 1.50 " + "         300");
    EXPECT_EQ(text_at(s, 6, 14, 4), "SOUP");
    EXPECT_EQ(text_at(s, 7, 14, 41), "BREAD" + std::string(8, ' ') + std::string(24, '*') + "    ");
    EXPECT_EQ(text_at(s, 7, 55, 12), "         150");
    EXPECT_TRUE(attrs_are(s, 7, 27, 54, 0x4E));
    EXPECT_EQ(text_at(s, 8, 27, 28), fit("No food items have been", 28));
    EXPECT_EQ(text_at(s, 18, 35, 32), "**TOTAL CALORIE COUNT**      270");
}

TEST(MealScreen, KeysWithoutActionChangeNothingAndMakeNoSound) {
    MealRig rig;
    rig.put(1, "APPLE", 100, 250);
    rig.put(2, "PEAR", 200, 90);
    EXPECT_THROW(rig.show(""), ScriptExhausted);
    const Screen drawn = rig.screen();
    const MealTable table = rig.meal.table;

    EXPECT_THROW(rig.show("<Enter><F10><PgDn><PgUp><F3><F4><F7><F8>abc<Up><Home>"), ScriptExhausted);
    EXPECT_EQ(rig.term.keys_left(), 0u);
    EXPECT_EQ(rig.screen(), drawn);
    EXPECT_EQ(rig.term.beeps(), 0);
    for (int n = 1; n <= kMealRows; ++n) EXPECT_EQ(rig.meal.table.row(n).food_name, table.row(n).food_name);
}

TEST(MealScreen, EscReturnsAndEnteringAgainShowsTheSameMeal) {
    MealRig rig;
    rig.put(1, "APPLE", 100, 250);
    rig.put(2, "PEAR", 200, 90);
    EXPECT_NO_THROW(rig.show("<Esc>"));
    const Screen left = rig.screen();
    EXPECT_EQ(rig.meal.table.row(2).food_name, fit("PEAR", 32));

    EXPECT_THROW(rig.show(""), ScriptExhausted);
    EXPECT_EQ(rig.screen(), left);
}

TEST(MealScreen, F9ClearsTheWholeMealWithoutAsking) {
    MealRig rig;
    rig.put_items(13);
    EXPECT_THROW(rig.show("<F9>"), ScriptExhausted);
    for (int n = 1; n <= kMealRows; ++n) EXPECT_TRUE(rig.meal.table.row_empty(n)) << n;
    EXPECT_EQ(screen_dump(rig.screen()), empty_meal_dump());
}

TEST(MealScreen, F6OpensThePrintOrSaveChoiceAndComesBackToTheSameMeal) {
    MealRig rig;
    rig.put(1, "APPLE", 100, 250);
    EXPECT_NO_THROW(rig.show("<Esc>"));
    const Screen meal_screen = rig.screen();
    EXPECT_THROW(rig.show("<F6>"), ScriptExhausted);
    EXPECT_EQ(rig.term.presented().text(4, 23, 35), "Hit P to print the meal now  - OR -");
    EXPECT_THROW(rig.show("<F6>x"), ScriptExhausted);
    EXPECT_EQ(rig.screen(), meal_screen);
}

}  // namespace
}  // namespace nutrilog
