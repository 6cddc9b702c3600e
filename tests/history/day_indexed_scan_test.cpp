// SPDX-License-Identifier: MIT
#include "history/day_indexed_scan.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "files/calendar.hpp"
#include "files/meal_day_index.hpp"
#include "files/meal_file.hpp"
#include "history/daily_totals.hpp"
#include "support/meal_text.hpp"
#include "support/scratch_dir.hpp"

namespace nutrilog {
namespace {

using test::read_bytes;
using test::ScratchDir;
using test::write_bytes;
using testing::day_totals_text;
using testing::saved_meal_text;

std::string meal_of(int year, int month, int day, int calories) {
    return saved_meal_text({year, month, day, 12, 0}, {{"APPLE", 400, calories}, {"BREAD", 200, 150}});
}

// A diary of 40 days in order, with lines that are not meals, a meal
// broken off by the next header, and meals saved weeks after their day
// (as --date saves them) standing among the later ones.
std::string diary() {
    std::string text = "my notes\r\n";
    for (int day = 1; day <= 40; ++day) {
        const CalendarDate date = date_of_day_number(day_number({2026, 10, 1}) + day - 1);
        text += meal_of(date.year, date.month, date.day, day);
        text += meal_of(date.year, date.month, date.day, 100 + day);
        if (day % 9 == 0) text += "**MEAL** 10/02/26 09:00\r\nBREAD                               2.00   150\r\n";
        if (day % 7 == 0) text += meal_of(2026, 9, 1 + day % 28, 500 + day);
    }
    return text;
}

struct Reading {
    std::string days;  // the days of the range, as the table adds them up
    MealScan scan;
    long meals_read = 0;
};

struct DayIndexedScan : ::testing::Test {
    ScratchDir dir;
    std::filesystem::path meals = dir / "MEALS.TXT";
    DayIndexSizes sizes{0, 600, 1};

    Reading read(const DayRange& range, std::size_t pieces = 3) {
        MealFile file(meals);
        std::vector<DailyTotals> totals(pieces);
        std::atomic<long> read_meals{0};
        Reading reading;
        reading.scan = scan_days_in_pieces(file, range, pieces, [&](std::size_t piece) {
            return [&totals, &read_meals, piece](const SavedMeal& meal) {
                totals[piece].add(meal);
                ++read_meals;
            };
        }, sizes);
        DailyTotals all;
        for (const DailyTotals& part : totals)
            for (const DayTotal& day : part.days(range)) all.add_day(day);
        reading.days = day_totals_text(all.days(range));
        reading.meals_read = read_meals;
        return reading;
    }

    // What reading the whole file from its start finds.
    Reading expected(const DayRange& range) {
        MealFile file(meals);
        DailyHistory history = read_daily_history(file, range);
        return {day_totals_text(history.days), history.scan, 0};
    }

    void expect_same(const DayRange& range, const std::string& what) {
        const Reading got = read(range);
        const Reading want = expected(range);
        EXPECT_EQ(got.days, want.days) << what;
        EXPECT_EQ(got.scan.meals, want.scan.meals) << what;
        EXPECT_EQ(got.scan.skipped_lines, want.scan.skipped_lines) << what;
        EXPECT_TRUE(got.scan.read_whole()) << what;
    }
};

// The first reading of the whole file makes the index; later readings of a
// few days read only the stretches that hold them and find what the whole
// reading finds, the meals saved out of order included.
TEST_F(DayIndexedScan, ReadsOnlyTheStretchesOfTheDaysAskedForAndFindsTheSame) {
    write_bytes(meals, diary());
    ASSERT_FALSE(std::filesystem::exists(day_index_path(meals)));
    const Reading first = read({});
    ASSERT_TRUE(std::filesystem::exists(day_index_path(meals)));
    const long all_meals = first.scan.meals;
    EXPECT_EQ(first.meals_read, all_meals);

    const struct {
        const char* what;
        DayRange range;
    } cases[] = {
        {"the last week", {CalendarDate{2026, 11, 3}, CalendarDate{2026, 11, 9}}},
        {"days whose meals were saved weeks later", {CalendarDate{2026, 9, 1}, CalendarDate{2026, 9, 30}}},
        {"one day in the middle", {CalendarDate{2026, 10, 15}, CalendarDate{2026, 10, 15}}},
        {"the broken-off meal's day", {CalendarDate{2026, 10, 2}, CalendarDate{2026, 10, 2}}},
        {"days after the last meal", {CalendarDate{2026, 12, 1}, std::nullopt}},
        {"days before the first meal", {std::nullopt, CalendarDate{2026, 8, 31}}},
        {"every day", {}},
    };
    for (const auto& c : cases) expect_same(c.range, c.what);
    for (std::size_t pieces : {1u, 2u, 8u}) {
        const Reading one_day = read({CalendarDate{2026, 10, 20}, CalendarDate{2026, 10, 20}}, pieces);
        EXPECT_LT(one_day.meals_read, all_meals / 4) << pieces;
        EXPECT_EQ(one_day.scan.meals, all_meals) << pieces;
    }
}

// A save through the meal file keeps the index up to date: the new meal is
// a stretch still to be read, which the next reading reads and learns.
TEST_F(DayIndexedScan, ASaveKeepsTheIndexAndItsMealIsFound) {
    write_bytes(meals, diary());
    read({});
    const DayRange last_days{CalendarDate{2026, 11, 8}, CalendarDate{2026, 11, 20}};
    for (int save = 0; save < 3; ++save) {
        // Two saves before the next reading: one stretch still to be read.
        for (int twice = 0; twice < 2; ++twice)
            ASSERT_TRUE(append_meal(meals, {{fit("PEAR", 32), 300, 90}}, 90, {2026, 11, 12, 18, 30}).ok);
        MealFile file(meals);
        ASSERT_TRUE(file.open_input().ok());
        const std::optional<MealDayIndex> index = read_day_index(meals, *file.input_stamp());
        file.close();
        ASSERT_TRUE(index) << save;
        EXPECT_FALSE(index->stretches.back().known) << save;
        expect_same(last_days, "after save " + std::to_string(save));
    }
    MealFile file(meals);
    ASSERT_TRUE(file.open_input().ok());
    const std::optional<MealDayIndex> index = read_day_index(meals, *file.input_stamp());
    file.close();
    ASSERT_TRUE(index);
    for (const MealStretch& stretch : index->stretches) EXPECT_TRUE(stretch.known);
}

// Any other change leaves the index out of date: the file is read whole
// again (and indexed anew), whatever the change kept of its size.
TEST_F(DayIndexedScan, AFileChangedAnyOtherWayIsReadWhole) {
    const std::string text = diary();
    const DayRange one_day{CalendarDate{2026, 10, 20}, CalendarDate{2026, 10, 20}};
    const struct {
        const char* what;
        std::string bytes;
    } edits[] = {
        {"a calorie figure changed in place", [&] {
             std::string edited = text;
             const std::size_t at = edited.find("**MEAL** 10/20/26");
             edited.replace(edited.find("APPLE", at) + 40, 1, "9");
             return edited;
         }()},
        {"a meal of the day added in the middle", [&] {
             std::string edited = text;
             edited.insert(edited.find("**MEAL** 10/05/26"), meal_of(2026, 10, 20, 777));
             return edited;
         }()},
        {"a meal appended by another program", text + meal_of(2026, 10, 20, 555)},
        {"the file cut short", text.substr(0, text.size() / 2)},
    };
    for (const auto& edit : edits) {
        write_bytes(meals, text);
        read({});
        write_bytes(meals, edit.bytes);
        expect_same(one_day, edit.what);
        expect_same({}, edit.what);
    }
}

// The index is only trusted whole, for the state it was made for, and when
// no one but its user may change it.
TEST_F(DayIndexedScan, ADamagedOrForeignIndexIsNotUsed) {
    write_bytes(meals, diary());
    read({});
    MealFile file(meals);
    ASSERT_TRUE(file.open_input().ok());
    const MealFileStamp stamp = *file.input_stamp();
    file.close();
    const std::filesystem::path index = day_index_path(meals);
    EXPECT_EQ(index.filename(), ".MEALS.TXT.index");
    const std::string bytes = read_bytes(index);
    ASSERT_TRUE(read_day_index(meals, stamp));
    MealFileStamp other = stamp;
    ++other.changed_ns;
    EXPECT_FALSE(read_day_index(meals, other));
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"cut short", bytes.substr(0, bytes.size() - 9)},
        {"a byte changed", [&] {
             std::string b = bytes;
             b[b.size() / 2] ^= 1;
             return b;
         }()},
        {"empty", ""},
    };
    for (const auto& d : damaged) {
        write_bytes(index, d.bytes);
        ::chmod(index.c_str(), 0600);
        EXPECT_FALSE(read_day_index(meals, stamp)) << d.what;
        expect_same({CalendarDate{2026, 10, 20}, CalendarDate{2026, 10, 20}}, d.what);
    }
    write_bytes(index, bytes);
    ::chmod(index.c_str(), 0620);
    EXPECT_FALSE(read_day_index(meals, stamp)) << "writable by the group";
    ::chmod(index.c_str(), 0600);
    EXPECT_TRUE(read_day_index(meals, stamp));
}

// Joining stretches adds their figures up; a stretch still to be read is
// never joined.
TEST(MealDayIndex, WritingJoinsSmallKnownStretches) {
    ScratchDir dir;
    const std::filesystem::path meals = dir / "MEALS.TXT";
    const MealFileStamp stamp{1, 2, 400, 3, 4};
    MealDayIndex index{stamp,
                       {{0, 100, true, 2, 1, 50, 60},
                        {100, 200, true, 0, 3, 0, -1},
                        {200, 300, true, 1, 0, 40, 40},
                        {300, 400, false, 0, 0, 0, -1}}};
    ASSERT_TRUE(write_day_index(meals, index, 300));
    const std::optional<MealDayIndex> read = read_day_index(meals, stamp);
    ASSERT_TRUE(read);
    const std::vector<MealStretch> want = {{0, 300, true, 3, 4, 40, 60}, {300, 400, false, 0, 0, 0, -1}};
    EXPECT_EQ(read->stretches, want);
    // An index with a gap is not one.
    index.stretches[1].begin = 101;
    ASSERT_TRUE(write_day_index(meals, index, 1));
    EXPECT_FALSE(read_day_index(meals, stamp));
}

}  // namespace
}  // namespace nutrilog
