// SPDX-License-Identifier: MIT
#include "history/daily_totals.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "files/meal_lines.hpp"
#include "files/meal_file.hpp"
#include "history/day_indexed_scan.hpp"
#include "history/saved_meals.hpp"
#include "support/meal_text.hpp"
#include "support/scratch_dir.hpp"

namespace nutrilog {
namespace {

using test::ScratchDir;
using test::write_bytes;
using testing::saved_meal_text;

const std::string kApple = saved_meal_text({2026, 12, 20, 8, 5}, {{"APPLE", 400, 80}});
const std::string kCutOff = "**MEAL** 12/21/26 09:00\r\nBREAD                               2.00   150\r\n";

std::string day_list(const std::vector<DayTotal>& days) {
    std::string out;
    for (const DayTotal& d : days) {
        out += format_iso_date(d.date) + " " + std::to_string(d.meals) + "/" + std::to_string(d.items) + "/" +
               std::to_string(d.calories) + "\n";
    }
    return out;
}

struct HistoryFile : ::testing::Test {
    ScratchDir dir;

    DailyHistory read(const std::string& bytes, DayRange range = {}) {
        write_bytes(dir / "MEALS.TXT", bytes);
        MealFile file(dir / "MEALS.TXT");
        return read_daily_history(file, range);
    }
};

// Meals of one day add up whatever order they were saved in; the days come
// out in date order with the two-digit years read in the %y window.
TEST_F(HistoryFile, GroupsMealsByDayInDateOrderAcrossTheYearWindow) {
    DailyHistory h = read(saved_meal_text({2026, 12, 21, 19, 0}, {{"PIZZA", 1250, 1125}, {"COLA", 1200, 144}}) +
                          saved_meal_text({1999, 12, 31, 23, 59}, {{"CAKE", 300, 350}}) +
                          saved_meal_text({2026, 12, 21, 8, 0}, {{"EGG", 200, 75}}) +
                          saved_meal_text({2000, 1, 1, 0, 0}, {}) +
                          saved_meal_text({2068, 12, 31, 12, 0}, {{"SOUP", 800, 90}}) +
                          saved_meal_text({1969, 1, 1, 12, 0}, {{"TEA", 800, 2}}) +
                          saved_meal_text({2024, 2, 29, 12, 0}, {{"LEAP", 100, 1}}));
    EXPECT_TRUE(h.scan.read_whole());
    EXPECT_EQ(h.scan.meals, 7);
    EXPECT_EQ(h.scan.skipped_lines, 0);
    EXPECT_EQ(day_list(h.days),
              "1969-01-01 1/1/2\n"
              "1999-12-31 1/1/350\n"
              "2000-01-01 1/0/0\n"
              "2024-02-29 1/1/1\n"
              "2026-12-21 2/3/1344\n"
              "2068-12-31 1/1/90\n");
}

struct SkipCase {
    const char* what;
    std::string bytes;
    long meals;
    long skipped;
};

// Only well-formed meals count; every other line is skipped and counted,
// all lines of a meal that goes wrong included.
TEST_F(HistoryFile, CountsTheLinesThatAreNotPartOfAWellFormedMeal) {
    auto line = [](std::string record) { return record.erase(record.find_last_not_of(' ') + 1); };
    const std::string header = "**MEAL** 12/22/26 12:00\r\n";
    const std::string bread = line(format_meal_item_line({fit("BREAD", 32), 200, 150}));
    const std::string total = line(format_meal_total_line(150));
    const std::string closing = format_meal_closing_line();
    const std::string item = bread + "\r\n";
    const std::string tail = "\r\n" + total + "\r\n" + closing + "\r\n\r\n";
    std::string fourteen = header;
    for (int i = 0; i < 14; ++i) fourteen += item;
    const std::vector<SkipCase> cases = {
        {"LF line ends and no last blank line", "**MEAL** 12/22/26 12:00\n" + bread + "\n\n" + total + "\n" + closing,
         1, 0},
        {"foreign lines before the first meal", "my notes\r\n\r\n" + kApple, 1, 2},
        {"a meal cut off at the end of the file", kApple + kCutOff, 1, 2},
        {"a meal broken off by the next header", kCutOff + kApple, 1, 2},
        {"an extra blank line between meals", kApple + "\r\n" + kApple, 2, 1},
        {"a damaged item line spoils its meal", header + item + "BREAD   2.00 150\r\n" + tail + kApple, 1, 7},
        {"no blank line before the total", header + item + tail.substr(2) + kApple, 1, 5},
        {"fourteen items are more than a meal holds", fourteen + tail + kApple, 1, 19},
        {"a day that does not exist", "**MEAL** 02/29/26 12:00\r\n" + item + tail + kApple, 1, 6},
        {"an hour that does not exist", "**MEAL** 12/22/26 24:00\r\n" + item + tail + kApple, 1, 6},
        {"text after the header's time", "**MEAL** 12/22/26 12:00 X\r\n" + item + tail + kApple, 1, 6},
        {"a control character in a name", header + "BR\x01" + bread.substr(3) + "\r\n" + tail + kApple, 1, 6},
        {"an end mark as the last byte", kApple + "\x1A", 1, 0},
        // Lines that look like a save's but are read through their record.
        {"a tab in a name reads as a blank", header + "BREAD\tROLL" + bread.substr(10) + "\r\n" + tail, 1, 0},
        {"a header filled out with blanks", fit(header.substr(0, 23), 46) + "\r\n" + item + tail, 1, 0},
        {"a line past 46 characters keeps its first 46", header + bread + "   EXTRA\r\n" + tail, 1, 0},
        {"a name that begins like a header", header + "**MEAL** PIE" + bread.substr(12) + "\r\n" + tail + kApple, 1,
         6},
        {"a CR inside a name", header + "BR\rAD" + bread.substr(5) + "\r\n" + tail + kApple, 1, 6},
        // The widest total 13 items can add up to reads; a wider number is
        // no total (and is never added up: 22 digits overflow any integer).
        {"a six-digit total", header + item + "\r\n" + line(format_meal_total_line(129987)) + "\r\n" + closing +
                                  "\r\n\r\n",
         1, 0},
        {"a total of 22 digits", header + item + "\r\n..........TOTAL CALORIES" + std::string(22, '9') + "\r\n" +
                                     closing + "\r\n\r\n" + kApple,
         1, 6},
        {"an empty file", "", 0, 0},
    };
    for (const SkipCase& c : cases) {
        DailyHistory h = read(c.bytes);
        EXPECT_EQ(h.scan.meals, c.meals) << c.what;
        EXPECT_EQ(h.scan.skipped_lines, c.skipped) << c.what;
        // Read in pieces side by side (as small as the file allows), the same.
        MealFile file(dir / "MEALS.TXT");
        std::vector<long> piece_meals(9);
        const MealScan in_pieces = scan_days_in_pieces(file, {}, piece_meals.size(), [&](std::size_t piece) {
            return [&count = piece_meals[piece]](const SavedMeal&) { ++count; };
        }, {.index_from_bytes = 0});
        EXPECT_EQ(in_pieces.meals, c.meals) << c.what;
        EXPECT_EQ(std::accumulate(piece_meals.begin(), piece_meals.end(), 0L), c.meals) << c.what;
        EXPECT_EQ(in_pieces.skipped_lines, c.skipped) << c.what;
    }
}

TEST_F(HistoryFile, AMissingFileIsAFailedReadWithItsReason) {
    MealFile file(dir / "MEALS.TXT");
    DailyHistory h = read_daily_history(file);
    EXPECT_FALSE(h.scan.read_whole());
    EXPECT_EQ(h.scan.reason, "no such file");
    EXPECT_TRUE(h.days.empty());
}

}  // namespace
}  // namespace nutrilog
