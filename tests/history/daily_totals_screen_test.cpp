// SPDX-License-Identifier: MIT
#include "history/daily_totals_screen.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <string>
#include <vector>

#include "console/console.hpp"
#include "base/cp437.hpp"
#include "console/message_line.hpp"
#include "console/script_terminal.hpp"
#include "files/calendar.hpp"
#include "files/database_places.hpp"
#include "support/meal_text.hpp"
#include "support/scratch_dir.hpp"
#include "support/screen_text.hpp"

namespace nutrilog {
namespace {

using test::ScratchDir;
using test::write_bytes;
using testing::attrs_are;
using testing::saved_meal_text;
using testing::text_at;

// The screen's text in UTF-8, line by line.
std::string utf8_dump(const Screen& s) {
    std::string out;
    for (int line = 1; line <= kLines; ++line) {
        std::string text = s.line_text(line);
        text.erase(text.find_last_not_of(' ') + 1);
        out += cp437_to_utf8(text) + "\n";
    }
    return out;
}

struct DailyTotalsScreenTest : ::testing::Test {
    ScratchDir dir;
    ScriptTerminal term;
    Console console{term};

    // Shows the screen until the keys run out.
    void run(std::string_view script) {
        term.push(script);
        EXPECT_THROW(show_daily_totals(console, meal_file_place(dir.path())), ScriptExhausted);
    }
};

TEST_F(DailyTotalsScreenTest, DaysAsATableWithBarsInTheBox) {
    write_bytes(dir / "MEALS.TXT",
                saved_meal_text({2026, 12, 22, 12, 30}, {{"CHEESE PIZZA", 1250, 1125}, {"COLA", 1200, 144}}) +
                    saved_meal_text({2026, 12, 20, 8, 5}, {{"APPLE", 400, 80}}) + "scribble\r\n" +
                    saved_meal_text({2026, 12, 22, 19, 0}, {{"SALAD", 600, 60}}) +
                    saved_meal_text({2026, 12, 24, 7, 45}, {{"EGGS", 350, 205}}));
    run("");
    // 1329 calories fill the 32 cells; 205 are 4.94 cells, 10 halves.
    EXPECT_EQ(utf8_dump(console.screen()), R"(
  ╔══════════════════════════════════════════════════════════════════════════╗
  ║                 DAILY CALORIE TOTALS OF THE SAVED MEALS                  ║
  ╟──────────────────────────────────────────────────────────────────────────╢
  ║ DATE            MEALS  ITEMS  CALORIES                                   ║
  ║ 2026-12-20 SUN      1      1        80  ██                               ║
  ║ 2026-12-22 TUE      2      3      1329  ████████████████████████████████ ║
  ║ 2026-12-24 THU      1      1       205  █████                            ║
  ║                                                                          ║
  ║                                                                          ║
  ║                                                                          ║
  ║                                                                          ║
  ║                                                                          ║
  ║                                                                          ║
  ║                                                                          ║
  ║                                                                          ║
  ║                                                                          ║
  ║                                                                          ║
  ║                                                                          ║
  ║ Days 1 to 3 of 3 with meals                            Average 538 a day ║
  ╚══════════════════════════════════════════════════════════════════════════╝

     Use PgUp and PgDn for earlier and later days. Hit ESC to quit.
     1 line of MEALS.TXT is not part of a saved meal.

)");
    const Screen& s = console.screen();
    EXPECT_TRUE(attrs_are(s, 2, 3, 78, 0x4F));
    EXPECT_TRUE(attrs_are(s, 7, 5, 42, 0x4E));
    EXPECT_TRUE(attrs_are(s, 7, 45, 76, 0x4E));
    EXPECT_TRUE(attrs_are(s, 23, 6, 8, 0x1E));
    EXPECT_TRUE(attrs_are(s, 23, 10, 13, 0x1F));  // PgUp
    EXPECT_TRUE(attrs_are(s, 1, 1, 80, 0x1F));
}

// Thirty days, one meal each: the latest fourteen first, PgUp and PgDn a
// page at a time, the bell at either end.
TEST_F(DailyTotalsScreenTest, PagesThroughTheDaysWithTheBellAtTheEnds) {
    std::string bytes;
    for (int day = 1; day <= 30; ++day) bytes += saved_meal_text({2026, 11, day, 12, 0}, {{"SOUP", 800, 100 * day}});
    write_bytes(dir / "MEALS.TXT", bytes);
    struct Step {
        const char* key;
        const char* first;
        const char* page;
        int beeps;
    };
    const std::vector<Step> steps = {
        {"", "2026-11-17", "Days 17 to 30 of 30", 0},
        {"<PgUp>", "2026-11-03", "Days 3 to 16 of 30", 0},
        {"<PgUp>", "2026-11-01", "Days 1 to 14 of 30", 0},
        {"<PgUp>", "2026-11-01", "Days 1 to 14 of 30", 1},
        {"<Up>", "2026-11-01", "Days 1 to 14 of 30", 2},
        {"<Down>", "2026-11-02", "Days 2 to 15 of 30", 2},
        {"<PgDn>", "2026-11-16", "Days 16 to 29 of 30", 2},
        {"<PgDn>", "2026-11-17", "Days 17 to 30 of 30", 2},
        {"<PgDn>", "2026-11-17", "Days 17 to 30 of 30", 3},
        {"<Home>", "2026-11-01", "Days 1 to 14 of 30", 3},
        {"<End>", "2026-11-17", "Days 17 to 30 of 30", 3},
        {"x<Enter><F1>", "2026-11-17", "Days 17 to 30 of 30", 3},
    };
    // Each step runs the keys so far on a screen of its own.
    std::string keys;
    for (const Step& step : steps) {
        keys += step.key;
        ScriptTerminal t(keys);
        Console c(t);
        EXPECT_THROW(show_daily_totals(c, meal_file_place(dir.path())), ScriptExhausted);
        EXPECT_EQ(text_at(c.screen(), 6, 5, 10), step.first) << keys;
        EXPECT_EQ(text_at(c.screen(), 20, 5, std::string(step.page).size()), step.page) << keys;
        EXPECT_EQ(t.beeps(), step.beeps) << keys;
    }
    run("");
    EXPECT_EQ(text_at(console.screen(), 19, 5, 10), "2026-11-30");
    // The average of the page says it is the page's, beside the whole file's:
    // days 17 to 30 average 2,350, all thirty 1,550.
    EXPECT_EQ(text_at(console.screen(), 20, 5, 72),
              "Days 17 to 30 of 30 with meals      Average 2350 a day here, 1550 in all");
    term.push("<Esc>");
    show_daily_totals(console, meal_file_place(dir.path()));
    EXPECT_EQ(term.keys_left(), 0u);
}

TEST_F(DailyTotalsScreenTest, VeryLargeDaysKeepTheirColumnsAndTheBar) {
    // 800 full meals on one day: 10,400 items and 103,989,600 calories.
    const std::vector<testing::Item> full(13, testing::Item{"CAKE", 9999, 9999});
    std::string bytes = saved_meal_text({2026, 12, 1, 12, 0}, {{"TEA", 100, 2}});
    for (int meal = 0; meal < 800; ++meal) bytes += saved_meal_text({2026, 12, 2, 12, 0}, full);
    write_bytes(dir / "MEALS.TXT", bytes);
    run("");
    EXPECT_EQ(text_at(console.screen(), 6, 5, 40), "2026-12-01 TUE      1      1         2  ");
    EXPECT_EQ(text_at(console.screen(), 7, 5, 40), "2026-12-02 WED    800  10400   103989K  ");
    EXPECT_EQ(text_at(console.screen(), 7, 45, 32), std::string(32, '\xDB'));
    EXPECT_TRUE(text_at(console.screen(), 20, 5, 72).ends_with(" Average 51994801 a day"));
}

// Years of days leave no room for " with meals" beside the averages: it goes,
// so that the two parts never run together.
TEST_F(DailyTotalsScreenTest, ThePageLineKeepsItsPartsApartForYearsOfDays) {
    std::string bytes;
    const long last = day_number({2026, 12, 24});
    for (long day = last - 10013; day <= last; ++day) {
        const CalendarDate d = date_of_day_number(day);
        bytes += saved_meal_text({d.year, d.month, d.day, 12, 0}, {{"SOUP", 800, day > last - 14 ? 9999 : 100}});
    }
    write_bytes(dir / "MEALS.TXT", bytes);
    run("");
    EXPECT_EQ(text_at(console.screen(), 20, 5, 72),
              "Days 10001 to 10014 of 10014         Average 9999 a day here, 114 in all");
}

TEST_F(DailyTotalsScreenTest, NoMealFileGivesTheReviewsMessageOverTheMenu) {
    console.screen().display_at(10, 30, "THE MENU", kBrightWhiteOnRed);
    run("");
    EXPECT_EQ(text_at(console.screen(), 25, 10, 36), "THERE IS NO EXISTING MEALS.TXT FILE.");
    EXPECT_TRUE(attrs_are(console.screen(), 25, 10, 45, 0x07));
    EXPECT_EQ(text_at(console.screen(), 25, 50, 14), "HIT ENTER NOW!");
    EXPECT_TRUE(attrs_are(console.screen(), 25, 50, 63, 0x87));
    EXPECT_EQ(text_at(console.screen(), 10, 30, 8), "THE MENU");
    EXPECT_EQ(term.beeps(), 1);
    term.push("<Enter>");
    show_daily_totals(console, meal_file_place(dir.path()));
    EXPECT_EQ(term.keys_left(), 0u);
}

// One that is there but cannot be read says what is wrong instead.
TEST_F(DailyTotalsScreenTest, AMealFileThatCannotBeReadIsNamedAsSuch) {
    for (bool fifo : {false, true}) {
        SCOPED_TRACE(fifo);
        ScratchDir d;
        const std::filesystem::path place = meal_file_place(d.path());
        if (fifo) {
            ::mkfifo(place.c_str(), 0600);
        } else {
            std::filesystem::create_directory(place);
        }
        const std::string said = fifo ? "MEALS.TXT CANNOT BE READ: MEALS.TXT is not a regular file"
                                      : "MEALS.TXT CANNOT BE READ: MEALS.TXT is a directory";
        ScriptTerminal t;
        Console c(t);
        c.screen().display_at(10, 30, "THE MENU", kBrightWhiteOnRed);
        EXPECT_THROW(show_daily_totals(c, place), ScriptExhausted);
        EXPECT_EQ(text_at(c.screen(), 25, 1, said.size()), said);
        EXPECT_EQ(text_at(c.screen(), 10, 30, 8), "THE MENU");
        EXPECT_EQ(t.beeps(), 1);
    }
}

TEST_F(DailyTotalsScreenTest, AFileWithoutMealsSaysSo) {
    write_bytes(dir / "MEALS.TXT", "a note\r\n");
    run("<PgUp>");
    EXPECT_EQ(text_at(console.screen(), 12, 5, 72).find("There are no saved meals in MEALS.TXT."), 17u);
    EXPECT_EQ(text_at(console.screen(), 6, 5, 72), std::string(72, ' '));
    EXPECT_EQ(term.beeps(), 1);
}


TEST_F(DailyTotalsScreenTest, AGoalSharesTheScaleAndIsMarkedOnEveryBar) {
    write_bytes(dir / "MEALS.TXT", saved_meal_text({2026, 12, 20, 8, 5}, {{"APPLE", 400, 500}}) +
                                       saved_meal_text({2026, 12, 22, 12, 30}, {{"CHEESE PIZZA", 1250, 2000}}));
    term.push("");
    EXPECT_THROW(show_daily_totals(console, meal_file_place(dir.path()), {}, 1600), ScriptExhausted);
    const Screen& s = console.screen();
    // 2000 calories fill the 32 cells, the goal's 1600 end in cell 26 (column 70).
    EXPECT_EQ(cp437_to_utf8(s.text(5, 45, 20)), "│ GOAL 1600 CALORIES");
    // 500 calories: 8 cells of bar, then the mark in the goal's cell.
    EXPECT_EQ(cp437_to_utf8(s.text(6, 45, 32)), "████████                 │      ");
    EXPECT_EQ(s.at(6, 70).attr, kBrightWhiteOnRed.byte);
    // A bar past the goal keeps its block there, in bright white.
    EXPECT_EQ(cp437_to_utf8(s.text(7, 45, 32)), "████████████████████████████████");
    EXPECT_EQ(s.at(7, 70).attr, kBrightWhiteOnRed.byte);
    EXPECT_EQ(s.at(7, 69).attr, kYellowOnRed.byte);

    // Without a goal neither the mark nor its heading.
    run("");
    EXPECT_EQ(console.screen().text(5, 45, 32), std::string(32, ' '));
}

// A script terminal that keeps the first picture presented.
struct FirstPicture : ScriptTerminal {
    using ScriptTerminal::ScriptTerminal;
    void present(const Screen& screen, std::optional<CursorPos> cursor) override {
        if (presents() == 0) first = screen;
        ScriptTerminal::present(screen, cursor);
    }
    Screen first;
};

// Years of days in date order, and at the very start a day later than all
// of them (a clock set wrong): the screen opens on the latest days of the
// file's end, says on line 25 that it reads on, takes keys meanwhile, and
// ends with the days of the whole file, the later day last, and the page
// paged to kept.
TEST_F(DailyTotalsScreenTest, OpensOnTheLatestDaysAndReadsTheRestBetweenKeys) {
    std::string bytes = saved_meal_text({2030, 6, 1, 12, 0}, {{"FROM THE FUTURE", 800, 3000}});
    const long first = day_number({2010, 1, 1});
    const long last = day_number({2026, 12, 24});
    for (long day = first; day <= last; ++day) {
        const CalendarDate d = date_of_day_number(day);
        bytes += saved_meal_text({d.year, d.month, d.day, 12, 0}, {{"SOUP", 800, 100}});
    }
    write_bytes(dir / "MEALS.TXT", bytes);
    const long days = last - first + 2;

    FirstPicture t("<PgUp>");
    Console c(t);
    EXPECT_THROW(show_daily_totals(c, meal_file_place(dir.path())), ScriptExhausted);
    EXPECT_EQ(text_at(t.first, 19, 5, 40), "2026-12-24 THU      1      1       100  ");
    EXPECT_TRUE(t.first.line_text(25).starts_with("Reading the earlier meals of MEALS.TXT: "));
    EXPECT_TRUE(attrs_are(t.first, 25, 1, 10, kBusyAttr.byte));
    EXPECT_EQ(t.first.line_text(24).find_first_not_of(' '), std::string::npos);

    // PgUp went back a page while the file was read; the page stays.
    const std::string page = "Days " + std::to_string(days - 28) + " to " + std::to_string(days - 15) + " of " +
                             std::to_string(days) + " with meals";
    EXPECT_EQ(text_at(c.screen(), 20, 5, page.size()), page);
    EXPECT_EQ(text_at(c.screen(), 6, 5, 10), "2026-11-27");
    EXPECT_EQ(c.screen().line_text(25), std::string(80, ' '));

    // The days of the whole file, the later day from the start last.
    ScriptTerminal end_term("<End>");
    Console at_end(end_term);
    EXPECT_THROW(show_daily_totals(at_end, meal_file_place(dir.path())), ScriptExhausted);
    EXPECT_EQ(text_at(at_end.screen(), 19, 5, 40), "2030-06-01 SAT      1      1      3000  ");
    EXPECT_EQ(text_at(at_end.screen(), 18, 5, 10), "2026-12-24");
}

}  // namespace
}  // namespace nutrilog
