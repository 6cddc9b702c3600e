// SPDX-License-Identifier: MIT
#include "history/latest_meals.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/meal_file.hpp"
#include "support/meal_text.hpp"
#include "support/scratch_dir.hpp"

namespace nutrilog {
namespace {

using testing::meal_stamps;
using testing::saved_meal_text;

// What the forward scan finds, latest first: the backward reading must
// agree with it on any file.
std::string forward_latest_first(const std::filesystem::path& file) {
    std::vector<SavedMeal> meals;
    MealFile f(file);
    scan_meal_file(f, [&](const SavedMeal& m) { meals.insert(meals.begin(), m); });
    return meal_stamps(meals);
}

TEST(LatestMeals, AgreesWithTheForwardScanOnEveryShapeOfFile) {
    const std::string a = saved_meal_text({2026, 12, 20, 8, 5}, {{"APPLE", 400, 80}, {"MILK", 800, 150}});
    const std::string b = saved_meal_text({2026, 12, 22, 12, 30}, {{"PIZZA", 1250, 1125}});
    std::vector<testing::Item> thirteen;
    for (int n = 0; n < 13; ++n) thirteen.push_back({"ITEM", 100, 10 + n});
    const std::string full = saved_meal_text({2026, 12, 23, 7, 0}, thirteen);
    std::string lf_only = b;
    for (std::size_t at; (at = lf_only.find('\r')) != std::string::npos;) lf_only.erase(at, 1);
    const std::string cases[] = {
        "",
        a,
        a + b + full,
        "scribble\r\n" + a + "more scribble\r\n" + b,
        a + b.substr(0, b.size() - 2),           // the last line end missing
        a + b.substr(0, b.size() - 12),          // the last meal cut short
        a + b + "\x1A",                          // the old end mark
        a + "**MEAL** 12/21/26 09:00\r\n" + b,   // a header alone
        a + "**MEAL** 02/30/26 09:00\r\nX    1.00    10\r\n\r\n" + b,  // no such day
        lf_only + a + "\tTAB\r\n",
        full + full + a,
    };
    test::ScratchDir dir;
    for (const std::string& bytes : cases) {
        test::write_bytes(dir / "MEALS.TXT", bytes);
        LatestMeals latest(dir / "MEALS.TXT");
        ASSERT_TRUE(latest.open());
        std::vector<SavedMeal> meals;
        // Two at a time, as pages are read.
        for (int guard = 0; guard < 20; ++guard) {
            std::vector<SavedMeal> more = latest.earlier(2);
            meals.insert(meals.end(), more.begin(), more.end());
            if (more.empty()) break;
        }
        EXPECT_TRUE(latest.at_start());
        EXPECT_EQ(meal_stamps(meals), forward_latest_first(dir / "MEALS.TXT")) << bytes;
    }
}

TEST(LatestMeals, ReadsOnlyTheEndOfALongFile) {
    test::ScratchDir dir;
    std::string bytes;
    const std::string one = saved_meal_text({2026, 1, 2, 3, 4}, {{"TOAST", 100, 70}});
    while (bytes.size() < 4 * 1024 * 1024) bytes += one;
    bytes += saved_meal_text({2026, 12, 24, 7, 30}, {{"EGG", 200, 150}});
    test::write_bytes(dir / "MEALS.TXT", bytes);
    LatestMeals latest(dir / "MEALS.TXT");
    ASSERT_TRUE(latest.open());
    const std::vector<SavedMeal> two = latest.earlier(2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].items()[0].food_name.substr(0, 3), "EGG");
    EXPECT_EQ(two[1].items()[0].food_name.substr(0, 5), "TOAST");
    EXPECT_FALSE(latest.at_start());
}

TEST(LatestMeals, AMissingFileOrADirectoryDoesNotOpen) {
    test::ScratchDir dir;
    LatestMeals missing(dir / "MEALS.TXT");
    EXPECT_FALSE(missing.open());
    EXPECT_TRUE(missing.missing());
    std::filesystem::create_directory(dir / "D");
    LatestMeals directory(dir / "D");
    EXPECT_FALSE(directory.open());
    EXPECT_FALSE(directory.missing());
}

}  // namespace
}  // namespace nutrilog
