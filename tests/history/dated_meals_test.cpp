// SPDX-License-Identifier: MIT
#include "history/dated_meals.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/meal_file.hpp"
#include "support/meal_text.hpp"
#include "support/scratch_dir.hpp"

namespace nutrilog {
namespace {

using testing::saved_meal_text;

std::string stamp(const SavedMeal& m) {
    return format_iso_date(m.date) + " " + std::to_string(m.hour) + ":" + std::to_string(m.minute) + " " +
           std::to_string(m.calories()) + ";";
}

// What the forward scan finds of the days, latest first.
std::string forward(const std::filesystem::path& file, const DayRange& days) {
    std::string out;
    MealFile f(file);
    scan_meal_file(f, [&](const SavedMeal& m) {
        if (days.contains(m.date)) out.insert(0, stamp(m));
    });
    return out;
}

TEST(DatedMeals, FindsTheMealsOfTheDaysThatTheForwardScanFinds) {
    const std::string a = saved_meal_text({2026, 12, 24, 8, 5}, {{"APPLE", 400, 80}});
    const std::string b = saved_meal_text({2026, 12, 25, 12, 30}, {{"PIZZA", 1250, 1125}});
    const std::string c = saved_meal_text({2026, 11, 2, 19, 0}, {{"SOUP", 800, 90}});
    std::string tabbed = b;
    tabbed[8] = '\t';  // read as a blank
    const std::string cases[] = {
        "",
        a + b + c,
        c + b + a + c + b,                                  // out of date order
        "scribble\r\n" + b + "**MEAL**\r\n" + a,          // a marker alone
        a + b.substr(0, b.size() - 12),                    // the last meal cut short
        a + "**MEAL** 12/25/26 09:00\r\n" + c,             // a header alone
        a + " **MEAL** 12/25/26 09:00\r\n" + b,            // not at a line's start
        tabbed + a,
        b.substr(0, b.size() - 2) + "\x1A",                // the old end mark for the last line end
        b + std::string(50, 'x') + b.substr(25) + b,       // a header cut off by a long line
    };
    const DayRange ranges[] = {{CalendarDate{2026, 12, 25}, CalendarDate{2026, 12, 25}},
                               {CalendarDate{2026, 11, 1}, CalendarDate{2026, 12, 24}},
                               {}};
    test::ScratchDir dir;
    for (const std::string& bytes : cases) {
        test::write_bytes(dir / "MEALS.TXT", bytes);
        for (const DayRange& days : ranges) {
            const std::string expected = forward(dir / "MEALS.TXT", days);
            for (std::size_t block : {1, 9, 100, 1 << 20}) {
                std::string found;
                const DatedMealsSearch search = find_dated_meals(
                    dir / "MEALS.TXT", days, [&](const SavedMeal& m) { found += stamp(m); }, UINT64_MAX, block);
                EXPECT_EQ(search.result, FileResult::ok);
                EXPECT_EQ(found, expected) << "block " << block << ": " << bytes;
            }
        }
    }
    test::write_bytes(dir / "MEALS.TXT", c + b + a + b);
    EXPECT_EQ(calories_saved_on(dir / "MEALS.TXT", {2026, 12, 25}), 2250);
    EXPECT_EQ(calories_saved_on(dir / "MISSING.TXT", {2026, 12, 25}), 0);
}

// Only the meals whose header starts before the byte given.
TEST(DatedMeals, StopsAtTheByteGiven) {
    const std::string a = saved_meal_text({2026, 12, 25, 8, 5}, {{"APPLE", 400, 80}});
    const std::string b = saved_meal_text({2026, 12, 25, 12, 30}, {{"PIZZA", 1250, 1125}});
    test::ScratchDir dir;
    test::write_bytes(dir / "MEALS.TXT", a + b);
    for (auto [before, expected] : std::vector<std::pair<std::uint64_t, std::string>>{
             {0, ""}, {1, "2026-12-25 8:5 80;"}, {a.size(), "2026-12-25 8:5 80;"},
             {a.size() + 1, "2026-12-25 12:30 1125;2026-12-25 8:5 80;"}}) {
        std::string found;
        find_dated_meals(dir / "MEALS.TXT", {}, [&](const SavedMeal& m) { found += stamp(m); }, before);
        EXPECT_EQ(found, expected) << before;
    }
    const DatedMealsSearch missing = find_dated_meals(dir / "NONE.TXT", {}, [](const SavedMeal&) {});
    EXPECT_EQ(missing.result, FileResult::open_failed);
    EXPECT_TRUE(missing.missing);
}

}  // namespace
}  // namespace nutrilog
