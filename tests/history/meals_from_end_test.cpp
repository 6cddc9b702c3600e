// SPDX-License-Identifier: MIT
#include "history/meals_from_end.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/meal_file.hpp"
#include "history/daily_totals.hpp"
#include "support/meal_text.hpp"
#include "support/scratch_dir.hpp"

namespace nutrilog {
namespace {

using testing::meal_stamps;
using testing::day_totals_text;
using testing::saved_meal_text;

struct Forward {
    std::string latest_first;
    long skipped = 0;
    std::string days;
};

Forward read_forward(const std::filesystem::path& file) {
    std::vector<SavedMeal> meals;
    DailyTotals totals;
    MealFile f(file);
    const MealScan scan = scan_meal_file(f, [&](const SavedMeal& m) {
        meals.insert(meals.begin(), m);
        totals.add(m);
    });
    return {meal_stamps(meals), scan.skipped_lines, day_totals_text(totals.days())};
}

TEST(MealsFromEnd, FindsWhatTheForwardScanFindsInBlocksOfAnySize) {
    const std::string a = saved_meal_text({2026, 12, 20, 8, 5}, {{"APPLE", 400, 80}, {"MILK", 800, 150}});
    const std::string b = saved_meal_text({2026, 12, 22, 12, 30}, {{"PIZZA", 1250, 1125}});
    const std::string older = saved_meal_text({2026, 11, 2, 19, 0}, {{"SOUP", 800, 90}});
    std::vector<testing::Item> thirteen, fourteen;
    for (int n = 0; n < 13; ++n) thirteen.push_back({"ITEM", 100, 10 + n});
    fourteen = thirteen;
    fourteen.push_back({"ONE TOO MANY", 100, 5});
    const std::string full = saved_meal_text({2026, 12, 23, 7, 0}, thirteen);
    const std::string cases[] = {
        "",
        "\n",
        "\x1A",
        "\n\x1A",
        a,
        a + b + full,
        b + older + a,                                    // a past day logged later
        "scribble\r\n" + a + "more scribble\r\n" + b + "and a last line",
        a + b.substr(0, b.size() - 2),                    // the last line end missing
        a + b.substr(0, b.size() - 12),                   // the last meal cut short
        a + b + "\x1A",                                   // the old end mark
        a + "**MEAL** 12/21/26 09:00\r\n" + b,            // a header alone
        a + "**MEAL** 02/30/26 09:00\r\nX    1.00    10\r\n\r\n" + b,  // no such day
        saved_meal_text({2026, 12, 1, 9, 0}, fourteen) + a,  // fourteen items
        a + "junk\r\n" + std::string(300, 'x') + "\r\n\r\r\n\tTAB\r\n" + b,  // long lines, a lone CR
        a.substr(0, a.size() - 2) + "not blank\r\n" + b,  // no blank line after the closing line
        full + std::string(40, '\n') + full,              // many lines after a meal
    };
    test::ScratchDir dir;
    for (const std::string& bytes : cases) {
        test::write_bytes(dir / "MEALS.TXT", bytes);
        const Forward forward = read_forward(dir / "MEALS.TXT");
        for (std::size_t block : {1, 2, 7, 47, 64, 100000}) {
            MealsFromEnd file(dir / "MEALS.TXT", block);
            ASSERT_TRUE(file.open());
            // Each block's meals in file order, the blocks from the end.
            std::vector<SavedMeal> meals;
            DailyTotals totals;
            bool more = true;
            while (more) {
                std::vector<SavedMeal> block_meals;
                more = file.read_block([&](const SavedMeal& m) {
                    block_meals.push_back(m);
                    totals.add(m);
                });
                meals.insert(meals.end(), block_meals.rbegin(), block_meals.rend());
            }
            EXPECT_TRUE(file.done());
            EXPECT_EQ(file.result(), FileResult::ok);
            EXPECT_EQ(meal_stamps(meals), forward.latest_first) << "block " << block << ": " << bytes;
            EXPECT_EQ(file.skipped_lines(), forward.skipped) << "block " << block << ": " << bytes;
            EXPECT_EQ(day_totals_text(totals.days()), forward.days) << "block " << block;
        }
    }
}

TEST(MealsFromEnd, AMissingFileOrADirectoryDoesNotOpen) {
    test::ScratchDir dir;
    MealsFromEnd missing(dir / "MEALS.TXT");
    EXPECT_FALSE(missing.open());
    EXPECT_TRUE(missing.missing());
    EXPECT_FALSE(missing.scan().opened);
    std::filesystem::create_directory(dir / "D");
    MealsFromEnd directory(dir / "D");
    EXPECT_FALSE(directory.open());
    EXPECT_FALSE(directory.missing());
    EXPECT_FALSE(directory.read_block([](const SavedMeal&) {}));
}

// A year of days in date order with a day of the first week logged at the
// very end: the latest fourteen days are whole after a few blocks, and the
// rest of the file, once read, changes only the day logged late.
TEST(DailyTotalsFromEnd, TheLatestDaysComeFirstAndTheRestFollows) {
    test::ScratchDir dir;
    std::string bytes;
    for (long day = day_number({2026, 1, 1}); day <= day_number({2026, 12, 31}); ++day) {
        const CalendarDate d = date_of_day_number(day);
        bytes += saved_meal_text({d.year, d.month, d.day, 8, 0}, {{"OATS", 300, 110}});
        bytes += saved_meal_text({d.year, d.month, d.day, 13, 0}, {{"SOUP", 800, 90}, {"BREAD", 200, 150}});
    }
    bytes += saved_meal_text({2026, 1, 3, 20, 0}, {{"CAKE", 300, 400}});
    test::write_bytes(dir / "MEALS.TXT", bytes);

    DailyTotalsFromEnd totals(dir / "MEALS.TXT", 4096);
    ASSERT_TRUE(totals.open());
    totals.read_latest(14, 1 << 20);
    EXPECT_FALSE(totals.done());
    EXPECT_LT(totals.file().text_bytes() - totals.file().bytes_left(), 16u * 1024);
    EXPECT_LT(totals.totals().days().size(), 30u);
    const std::vector<DayTotal> shown = totals.totals().days({CalendarDate{2026, 12, 18}, {}});
    ASSERT_EQ(shown.size(), 14u);
    for (const DayTotal& day : shown) EXPECT_EQ(day_totals_text({day}), format_iso_date(day.date) + " 2 3 350;");

    while (totals.read_block()) {
    }
    EXPECT_EQ(day_totals_text(totals.totals().days()), read_forward(dir / "MEALS.TXT").days);
    EXPECT_EQ(totals.totals().days({CalendarDate{2026, 1, 3}, CalendarDate{2026, 1, 3}}).front().calories, 750);
}

}  // namespace
}  // namespace nutrilog
