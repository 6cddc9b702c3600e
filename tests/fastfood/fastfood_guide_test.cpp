#include "fastfood/fastfood_guide.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "console/script_terminal.hpp"
#include "fastfood/chain_items.hpp"
#include "fastfood/fastfood_tables.hpp"
#include "meal/meal_state.hpp"
#include "support/screen_text.hpp"

namespace nutrilog {
namespace {

using testing::attrs_are;
using testing::screen_dump;
using testing::text_at;

constexpr int kFirstLine = 4;
constexpr int kLastLine = 17;

// One run of the guide on a key script, from the chain list on.
struct Session {
    ScriptTerminal term;
    Console con{term};
    MealState meal;
    MealContext ctx{.console = con, .meal = meal, .workdir = {}, .fast_food_guide = {}};
    bool returned = false;  // the guide returned, rather than waiting for a key

    explicit Session(std::string_view script) {
        term.push(script);
        try {
            run_fast_food_guide(ctx);
            returned = true;
        } catch (const ScriptExhausted&) {
        }
    }
    const Screen& screen() const { return con.screen(); }
};

std::string keys(std::string_view key, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += key;
    return s;
}

std::string padded(std::string_view text, size_t width) {
    std::string s(text);
    s.resize(width, ' ');
    return s;
}

// Item k (from 1) of a chain as the item table stores it, apostrophes restored.
std::string table_item(int chain, int k) {
    int header = 1;
    while (FastFoodItemTable::header_chain(header) != chain) ++header;
    std::string row(FastFoodItemTable::row(header + k));
    std::replace(row.begin(), row.end(), '?', '\'');
    return row;
}

std::string item_name_at(const Screen& s, int line) { return text_at(s, line, 20, 26); }

// The one line whose 41 list cells carry the bar, or 0 when the bar is not
// drawn exactly once.
int bar_line(const Screen& s) {
    int bar = 0;
    for (int line = kFirstLine; line <= kLastLine; ++line) {
        if (attrs_are(s, line, 20, 60, 0x70)) {
            if (bar != 0) return 0;
            bar = line;
        } else if (!attrs_are(s, line, 20, 60, 0x5F)) {
            return 0;
        }
    }
    for (int line = 1; line <= 25; ++line)
        for (int col = 1; col <= 80; ++col)
            if (s.at(line, col).attr == 0x70 && !(line == bar && col >= 20 && col <= 60)) return 0;
    return bar;
}

std::string characters(const Screen& s) {
    std::string out;
    for (int line = 1; line <= 25; ++line) out += s.line_text(line);
    return out;
}

TEST(FastFoodGuide, ChainListScreen) {
    Session s("");
    ASSERT_FALSE(s.returned);
    const std::vector<std::string_view> names{"ARBY'S",          "BURGER KING",
                                              "DAIRY QUEEN",     "HARDEE'S",
                                              "JACK IN THE BOX", "KENTUCKY FRIED CHICKEN",
                                              "LONG JOHN SILVER", "MCDONALD'S",
                                              "ROY ROGERS",      "WENDY'S"};
    const std::string indent(25, ' ');
    const std::string rule(28, '\xC4');
    std::string expected = "\n\n";
    expected += indent + "\xD6" + rule + "\xB7\n";
    expected += indent + "\xBA" + padded(" ##  Name", 28) + "\xBA\n";
    expected += indent + "\xC7" + rule + "\xB6\n";
    for (int n = 1; n <= 10; ++n) {
        std::string number = n < 10 ? " " + std::to_string(n) : std::to_string(n);
        expected += indent + "\xBA " + number + "  " + padded(names[n - 1], 23) + "\xBA\n";
    }
    expected += indent + "\xD3" + rule + "\xBD\n";
    expected += "\n";
    expected += indent + " <  >\n";
    expected += indent + "Enter the # for the fastfood\n";
    expected += indent + "chain you need and hit ENTER.\n";
    expected += indent + "Hit ESC to ignore fastfoods.\n";
    expected += "\n\n\n\n";
    EXPECT_EQ(screen_dump(s.screen()), expected);

    const Screen& sc = s.screen();
    EXPECT_TRUE(attrs_are(sc, 1, 1, 80, 0x4F));
    EXPECT_TRUE(attrs_are(sc, 24, 1, 80, 0x4F));
    EXPECT_TRUE(attrs_are(sc, 17, 1, 80, 0x4F));
    EXPECT_TRUE(attrs_are(sc, 6, 1, 25, 0x4F));
    for (int line = 3; line <= 16; ++line) {
        bool numbered = line >= 6 && line <= 15;
        EXPECT_TRUE(attrs_are(sc, line, 26, 27, 0x1F)) << line;
        EXPECT_TRUE(attrs_are(sc, line, 28, 29, numbered ? 0x1E : 0x1F)) << line;
        EXPECT_TRUE(attrs_are(sc, line, 30, 55, 0x1F)) << line;
        EXPECT_EQ(sc.at(line, 56).attr, 0x4F) << line;
    }
    EXPECT_TRUE(attrs_are(sc, 18, 26, 27, 0x4E));
    EXPECT_TRUE(attrs_are(sc, 18, 28, 29, 0x1F));  // the number field
    EXPECT_TRUE(attrs_are(sc, 18, 30, 55, 0x4E));
    for (int line = 19; line <= 21; ++line) EXPECT_TRUE(attrs_are(sc, line, 26, 55, 0x4E)) << line;
    EXPECT_EQ(s.term.beeps(), 1);  // the bell as the field is offered
}

TEST(FastFoodGuide, NumbersOutsideOneToTenOfferTheFieldAgain) {
    for (std::string_view typed : {"0<Enter>", "11<Enter>", "<Enter>", "00<F10>", "99<PgDn>"}) {
        SCOPED_TRACE(typed);
        Session s(typed);
        ASSERT_FALSE(s.returned);
        EXPECT_EQ(s.term.beeps(), 2);
        EXPECT_EQ(text_at(s.screen(), 18, 26, 5), " <  >");  // field blank again
        EXPECT_EQ(text_at(s.screen(), 4, 27, 9), " ##  Name");
    }
}

TEST(FastFoodGuide, ChainNumberOpensItsItemScreen) {
    struct Case {
        std::string_view script;
        std::string_view title;
        std::string_view first_item;
    };
    for (const Case& c : {Case{"3<Enter>", "DAIRY QUEEN", "BANANA SPLIT"},
                          Case{"0<Enter>3<Enter>", "DAIRY QUEEN", "BANANA SPLIT"},
                          Case{"10<Enter>", "WENDY'S", "AMERICAN CHEESE, IMIT."},
                          Case{"7<F1>", "LONG JOHN SILVER", "APPLE PIE"}}) {
        SCOPED_TRACE(c.script);
        Session s(c.script);
        ASSERT_FALSE(s.returned);
        EXPECT_EQ(text_at(s.screen(), 1, 33, 23), padded(c.title, 23));
        EXPECT_EQ(item_name_at(s.screen(), 4), padded(c.first_item, 26));
        EXPECT_EQ(bar_line(s.screen()), 4);
    }
}

TEST(FastFoodGuide, ItemScreenLayout) {
    Session s("1<Enter>");
    const Screen& sc = s.screen();
    const std::string bar(13, '\xCD');
    EXPECT_EQ(sc.line_text(1), std::string(32, ' ') + padded("ARBY'S", 48));
    EXPECT_EQ(text_at(sc, 2, 18, 46), "\xC9" + bar + " Fast Food Items " + std::string(14, '\xCD') + "\xBB");
    EXPECT_EQ(text_at(sc, 3, 18, 46), "\xBA" + std::string(44, ' ') + "\xBA");
    EXPECT_EQ(text_at(sc, 18, 18, 46), "\xBA" + std::string(44, ' ') + "\xBA");
    EXPECT_EQ(text_at(sc, 19, 18, 46), "\xC8" + std::string(44, '\xCD') + "\xBC");
    EXPECT_EQ(text_at(sc, 20, 18, 46), "        Use ARROW keys to move around.        ");
    EXPECT_EQ(text_at(sc, 21, 18, 46), "    PgUp for last page, PgDn for next page.   ");
    EXPECT_EQ(text_at(sc, 22, 18, 46), "   Use ENTER to make selection...ESC to quit  ");
    EXPECT_EQ(text_at(sc, 4, 18, 46), "\xBA " + padded("APPLE TURNOVER", 26) + std::string(10, ' ') + "  310" + "  \xBA");
    EXPECT_EQ(text_at(sc, 5, 20, 41), padded("ARBY'S SAUCE", 36) + "   34");

    EXPECT_TRUE(attrs_are(sc, 1, 1, 80, 0x2F));
    EXPECT_TRUE(attrs_are(sc, 24, 1, 80, 0x2F));
    EXPECT_TRUE(attrs_are(sc, 2, 18, 63, 0x5E));
    EXPECT_TRUE(attrs_are(sc, 19, 18, 63, 0x5E));
    for (int line = 3; line <= 18; ++line) {
        bool list = line >= kFirstLine && line <= kLastLine;
        EXPECT_TRUE(attrs_are(sc, line, 18, 19, 0x5E)) << line;
        EXPECT_TRUE(attrs_are(sc, line, 61, 63, 0x5E)) << line;
        if (!list) {
            EXPECT_TRUE(attrs_are(sc, line, 20, 60, 0x5E)) << line;
        }
    }
    EXPECT_TRUE(attrs_are(sc, 4, 20, 60, 0x70));
    EXPECT_TRUE(attrs_are(sc, 5, 20, 60, 0x5F));
    EXPECT_TRUE(attrs_are(sc, 20, 18, 29, 0x2E));
    EXPECT_TRUE(attrs_are(sc, 20, 30, 34, 0x2F));
    EXPECT_TRUE(attrs_are(sc, 20, 35, 63, 0x2E));
    EXPECT_TRUE(attrs_are(sc, 21, 22, 25, 0x2F));
    EXPECT_TRUE(attrs_are(sc, 21, 26, 41, 0x2E));
    EXPECT_TRUE(attrs_are(sc, 21, 42, 45, 0x2F));
    EXPECT_TRUE(attrs_are(sc, 22, 25, 29, 0x2F));
    EXPECT_TRUE(attrs_are(sc, 22, 30, 50, 0x2E));
    EXPECT_TRUE(attrs_are(sc, 22, 51, 53, 0x2F));
    EXPECT_TRUE(attrs_are(sc, 22, 54, 63, 0x2E));
    EXPECT_EQ(sc.at(25, 80).attr, 0x00);
}

TEST(FastFoodGuide, NoQuestionMarkLeftOnAnyPage) {
    // The chains whose table rows carry "?" for apostrophes, every page.
    for (int chain : {1, 2, 4, 9}) {
        for (int page = 0; page < 4; ++page) {
            SCOPED_TRACE(std::to_string(chain) + " page " + std::to_string(page));
            Session s(std::to_string(chain) + "<Enter>" + keys("<PgDn>", page));
            EXPECT_EQ(screen_dump(s.screen()).find('?'), std::string::npos);
        }
    }
    Session hardees("4<Enter><PgDn>");
    EXPECT_EQ(item_name_at(hardees.screen(), 13), padded("HOT HAM 'N' CHEESE", 26));
}

TEST(FastFoodGuide, ShortLastPageAndPageWrap) {
    // BURGER KING has 22 items: pages at 1 and 15 only.
    Session second("2<Enter><PgDn>");
    for (int k = 15; k <= 22; ++k)
        EXPECT_EQ(item_name_at(second.screen(), kFirstLine + k - 15), table_item(2, k).substr(0, 26)) << k;
    for (int line = 12; line <= kLastLine; ++line) EXPECT_EQ(text_at(second.screen(), line, 20, 41), std::string(41, ' '));
    EXPECT_EQ(bar_line(second.screen()), 4);

    Session first("2<Enter>");
    for (std::string_view script : {"2<Enter><PgDn><PgDn>", "2<Enter><PgUp>", "2<Enter><PgDn><PgUp>"}) {
        SCOPED_TRACE(script);
        Session s(script);
        EXPECT_EQ(s.screen(), first.screen());
    }
}

TEST(FastFoodGuide, PageChangeRewritesOnlyTheList) {
    Session first("2<Enter>");
    Session second("2<Enter><PgDn>");
    for (int line = 1; line <= 25; ++line) {
        for (int col = 1; col <= 80; ++col) {
            if (line >= kFirstLine && line <= kLastLine && col >= 20 && col <= 60) continue;
            EXPECT_EQ(first.screen().at(line, col), second.screen().at(line, col)) << line << "," << col;
        }
    }
    EXPECT_EQ(second.term.beeps(), 1);
}

TEST(FastFoodGuide, LastPageOfLongChains) {
    struct Case {
        int chain;
        int items;
        std::string script;
    };
    for (const Case& c : {Case{3, 51, "3<Enter><PgUp>"}, Case{9, 52, "9<Enter><PgUp>"},
                          Case{10, 47, "10<Enter><PgUp>"}, Case{10, 47, "10<Enter>" + keys("<PgDn>", 3)}}) {
        SCOPED_TRACE(c.script);
        Session s(c.script);
        for (int k = 43; k <= c.items; ++k)
            EXPECT_EQ(item_name_at(s.screen(), kFirstLine + k - 43), table_item(c.chain, k).substr(0, 26)) << k;
        for (int line = kFirstLine + c.items - 42; line <= kLastLine; ++line)
            EXPECT_EQ(text_at(s.screen(), line, 20, 41), std::string(41, ' ')) << line;
        EXPECT_EQ(bar_line(s.screen()), 4);
    }
    Session wendys("10<Enter><PgUp>");
    EXPECT_EQ(text_at(wendys.screen(), 8, 20, 41), padded("BIG CLASSIC", 36) + "  470");
    Session wrap("10<Enter><PgUp><PgDn>");
    EXPECT_EQ(item_name_at(wrap.screen(), 4), padded("AMERICAN CHEESE, IMIT.", 26));
}

TEST(FastFoodGuide, BarMovesAndWrapsWithinThePage) {
    struct Case {
        std::string page;   // keys that reach the page
        std::string moves;  // then these
        int line;
    };
    const std::string bk2 = "2<Enter><PgDn>";
    for (const Case& c : {Case{"1<Enter>", "<Down><Down><Up>", 5}, Case{"1<Enter>", "<Up>", 17},
                          Case{"1<Enter>", "<Up><Down>", 4}, Case{"1<Enter>", keys("<Down>", 13), 17},
                          Case{"1<Enter>", keys("<Down>", 14), 4}, Case{bk2, "<Up>", 4},
                          Case{bk2, keys("<Down>", 7), 11}, Case{bk2, keys("<Down>", 8), 4},
                          Case{bk2, "<Down><Down><Up><Up><Up>", 4}}) {
        SCOPED_TRACE(c.page + c.moves);
        Session before(c.page);
        Session after(c.page + c.moves);
        EXPECT_EQ(bar_line(after.screen()), c.line);
        EXPECT_EQ(characters(after.screen()), characters(before.screen()));
        EXPECT_EQ(after.term.beeps(), 1);
    }
}

TEST(FastFoodGuide, OtherKeysRingTheBellAndChangeNothing) {
    Session before("1<Enter><Down>");
    Session after("1<Enter><Down>x<F1><Left><Home><Tab><Space>");
    EXPECT_EQ(after.term.beeps(), 1 + 6);
    EXPECT_EQ(after.screen(), before.screen());
}

TEST(FastFoodGuide, CalorieColumn) {
    struct Case {
        std::string script;
        int line;
        std::string_view name;
        std::string_view calories;
    };
    for (const Case& c : {Case{"7<Enter><PgDn>", 6, "DIET CARBONATED DRINKS", "     "},
                          Case{"7<Enter><PgDn><PgDn>", 15, "3-PC FISH DINNER", "1,180"},
                          Case{"10<Enter><PgDn>", 14, "JALAPENO PEPPERS", "    9"},
                          Case{"3<Enter>", 11, "CHOCOLATE MALT, LARGE", "1,060"},
                          Case{"2<Enter>", 13, "DOUBLE BEEF WHOPPER W/CHSE", "  998"}}) {
        SCOPED_TRACE(c.name);
        Session s(c.script);
        EXPECT_EQ(text_at(s.screen(), c.line, 20, 41), padded(c.name, 36) + std::string(c.calories));
    }
}

TEST(FastFoodGuide, EnterHandsTheItemToTheServingDialog) {
    struct Case {
        std::string script;
        std::string_view name;
        long calories;
    };
    for (const Case& c : {Case{"1<Enter><Down><Enter><F10>", "ARBYS ARBY'S SAUCE", 34},
                          Case{"7<Enter><PgDn><Down><Down><Enter><F10>", "LJOHN DIET CARBONATED DRINKS", 0},
                          Case{"7<Enter><PgDn><PgDn>" + keys("<Down>", 11) + "<Enter><F10>", "LJOHN 3-PC FISH DINNER",
                               1180},
                          Case{"2<Enter>" + keys("<Down>", 9) + "<Enter><F10>", "BKING DOUBLE BEEF WHOPPER W/CHSE", 998}}) {
        SCOPED_TRACE(c.name);
        Session s(c.script);
        ASSERT_FALSE(s.returned);
        const MealRow& row = s.meal.table.row(1);
        EXPECT_EQ(row.food_name, padded(c.name, 32));
        EXPECT_EQ(row.calories, c.calories);
        EXPECT_EQ(row.ounces, 100);
        EXPECT_TRUE(s.meal.table.row_empty(2));
    }
}

TEST(FastFoodGuide, ContinuationScreen) {
    // Shown whether the dialog kept the item or gave it up.
    for (std::string_view script : {"1<Enter><Down><Enter><F10>", "1<Enter><Down><Enter><Esc>"}) {
        SCOPED_TRACE(script);
        Session s(script);
        ASSERT_FALSE(s.returned);
        const Screen& sc = s.screen();
        for (int line = 1; line <= 24; ++line) {
            std::string expected;
            if (line == 5) expected = std::string(18, ' ') + "Would you like to see more from fastfood?";
            if (line == 6) expected = std::string(29, ' ') + "ARBY'S";
            if (line == 8) expected = std::string(20, ' ') + "Hit ENTER for more or ESC to see MEAL";
            EXPECT_EQ(sc.line_text(line), padded(expected, 80)) << line;
        }
        for (int line = 1; line <= 24; ++line) {
            if (line == 6) {
                EXPECT_TRUE(attrs_are(sc, 6, 1, 29, 0x0F));
                EXPECT_TRUE(attrs_are(sc, 6, 30, 52, 0x0E));
                EXPECT_TRUE(attrs_are(sc, 6, 53, 80, 0x0F));
            } else {
                EXPECT_TRUE(attrs_are(sc, line, 1, 80, 0x0F)) << line;
            }
        }
        EXPECT_EQ(sc.at(25, 80).attr, 0x00);
    }
    Session given_up("1<Enter><Down><Enter><Esc>");
    EXPECT_TRUE(given_up.meal.table.row_empty(1));
}

TEST(FastFoodGuide, MoreFromTheChainStartsAtItsFirstPage) {
    Session first("4<Enter>");
    for (std::string_view more : {"<Enter>", "<F1>", "<PgDn>"}) {
        SCOPED_TRACE(more);
        Session s("4<Enter><PgDn>" + keys("<Down>", 9) + "<Enter><F10>" + std::string(more));
        ASSERT_FALSE(s.returned);
        EXPECT_EQ(s.screen(), first.screen());
        EXPECT_EQ(s.meal.table.row(1).food_name, padded("HARDE HOT HAM 'N' CHEESE", 32));
    }
    Session two("4<Enter><PgDn>" + keys("<Down>", 9) + "<Enter><F10><Enter><Down><Enter><F10><Esc>");
    EXPECT_TRUE(two.returned);
    EXPECT_EQ(two.meal.table.row(1).food_name, padded("HARDE HOT HAM 'N' CHEESE", 32));
    EXPECT_EQ(two.meal.table.row(2).food_name, padded("HARDE " + table_item(4, 2).substr(0, 26), 32));
}

TEST(FastFoodGuide, EscReturnsToTheMealScreen) {
    struct Case {
        std::string_view script;
        bool item_added;
    };
    for (const Case& c : {Case{"<Esc>", false}, Case{"3<Esc>", false}, Case{"0<Enter><Esc>", false},
                          Case{"3<Enter><Esc>", false}, Case{"3<Enter><PgDn><Down><Esc>", false},
                          Case{"1<Enter><Down><Enter><F10><Esc>", true},
                          Case{"1<Enter><Down><Enter><F10><Enter><Esc>", true}}) {
        SCOPED_TRACE(c.script);
        Session s(c.script);
        EXPECT_TRUE(s.returned);
        EXPECT_EQ(s.term.keys_left(), 0u);
        EXPECT_EQ(!s.meal.table.row_empty(1), c.item_added);
    }
}

TEST(ChainItems, LoadsOneChainIntoBlankSlots) {
    ChainItems items;
    items.load(10);
    EXPECT_EQ(items.slot(1), "AMERICAN CHEESE, IMIT.    0070");
    EXPECT_EQ(items.slot(47), "BIG CLASSIC               0470");
    // The end row follows the last item and ends the list like a blank slot.
    EXPECT_EQ(items.slot(48), std::string(26, ' ') + "0000");
    EXPECT_TRUE(items.blank(48));
    EXPECT_EQ(items.slot(56), std::string(30, ' '));

    items.load(2);  // a shorter chain leaves nothing of the longer one
    EXPECT_EQ(items.slot(22), "HASH BROWNS               0162");
    EXPECT_TRUE(items.blank(23));
    EXPECT_EQ(items.slot(48), std::string(30, ' '));
    EXPECT_EQ(items.name(8), padded("CROISSAN'WICH W/BACON", 26));
    EXPECT_EQ(items.calories(8), "0355");
}

}  // namespace
}  // namespace nutrilog
