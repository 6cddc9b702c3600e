// SPDX-License-Identifier: MIT
// A MEALS.TXT of any content read from its end gives what reading it from its
// start gives: the same meals latest first (in blocks of any size, and
// through F7's reader), the same count of lines that are not meal lines, the
// same days; and for a file whose dates never go down, the latest days are
// whole as soon as the D screen opens, before the rest of the file is read.
// The meals of some days found by their headers alone (the day line, the
// rest of the recent foods) are those read from the start, and so are the
// recent foods. The first byte of the input picks the block size.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/meal_file.hpp"
#include "fuzz/fuzz_support.hpp"
#include "base/text.hpp"
#include "history/daily_totals.hpp"
#include "history/dated_meals.hpp"
#include "history/latest_meals.hpp"
#include "history/meals_from_end.hpp"
#include "history/saved_meals.hpp"
#include "meal/recent_foods.hpp"

namespace {

using namespace nutrilog;
using fuzz::check;

// The days the D screen shows first.
constexpr std::size_t kPageDays = 14;

bool same(const SavedMeal& a, const SavedMeal& b) {
    if (a.date != b.date || a.hour != b.hour || a.minute != b.minute || a.item_count != b.item_count) return false;
    for (std::size_t i = 0; i < a.item_count; ++i) {
        if (a.items()[i] != b.items()[i]) return false;
    }
    return true;
}

bool same_days(const std::vector<DayTotal>& a, const std::vector<DayTotal>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].date != b[i].date || a[i].meals != b[i].meals || a[i].items != b[i].items ||
            a[i].calories != b[i].calories)
            return false;
    }
    return true;
}

void check_latest_first(const std::vector<SavedMeal>& forward, const std::vector<SavedMeal>& backward,
                        std::string_view what) {
    check(backward.size() == forward.size(), what);
    for (std::size_t i = 0; i < forward.size(); ++i) check(same(forward[forward.size() - 1 - i], backward[i]), what);
}

// The recent foods as their rule says, from every meal of the file, the
// latest first.
std::vector<RecentFood> recent_foods_of(const std::vector<SavedMeal>& forward, CalendarDate today) {
    const long last = day_number(today), first = last - (kRecentDays - 1);
    std::vector<RecentFood> foods;
    for (auto meal = forward.rbegin(); meal != forward.rend(); ++meal) {
        const long day = day_number(meal->date);
        if (day < first || day > last) continue;
        for (const MealItem& item : meal->items()) {
            const std::string name(trim_trailing_blanks(item.food_name));
            auto seen = std::find_if(foods.begin(), foods.end(), [&](const RecentFood& f) { return f.name == name; });
            if (seen == foods.end()) seen = foods.insert(foods.end(), RecentFood{name, 0, item.ounces_hundredths});
            ++seen->times;
        }
    }
    std::stable_sort(foods.begin(), foods.end(), [](const RecentFood& a, const RecentFood& b) { return a.times > b.times; });
    return foods;
}

std::vector<DayTotal> last_days(std::vector<DayTotal> days, std::size_t count) {
    if (days.size() > count) days.erase(days.begin(), days.end() - static_cast<std::ptrdiff_t>(count));
    return days;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const fuzz::ScratchDir dir("meals-from-end");
    const std::filesystem::path path = dir / "MEALS.TXT";
    // Blocks of 1 to 64 bytes put their edges everywhere in a small input;
    // above that, the real size.
    const std::size_t block = data[0] < 192 ? data[0] % 64 + 1 : MealsFromEnd::kBlockBytes;
    fuzz::write_file(path, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

    std::vector<SavedMeal> forward;
    DailyTotals forward_totals;
    MealFile file(path);
    const MealScan scan = scan_meal_file(file, [&](const SavedMeal& meal) {
        forward.push_back(meal);
        forward_totals.add(meal);
    });
    check(scan.read_whole(), "a regular file was not read to its end");

    std::vector<SavedMeal> backward;
    MealsFromEnd from_end(path, block);
    check(from_end.open(), "the file did not open for reading from its end");
    // Each block's meals in file order, the blocks from the end.
    for (bool more = true; more;) {
        std::vector<SavedMeal> block_meals;
        more = from_end.read_block([&](const SavedMeal& meal) { block_meals.push_back(meal); });
        backward.insert(backward.end(), block_meals.rbegin(), block_meals.rend());
    }
    check(from_end.result() == FileResult::ok, "the reading from the end failed");
    check_latest_first(forward, backward, "the meals read from the end differ from those read from the start");
    check(from_end.meals() == scan.meals, "the meal count differs");
    check(from_end.skipped_lines() == scan.skipped_lines, "the count of skipped lines differs");

    LatestMeals latest(path);
    check(latest.open(), "F7's reader did not open the file");
    std::vector<SavedMeal> listed;
    while (true) {
        std::vector<SavedMeal> more = latest.earlier(1 + size % 5);
        if (more.empty()) break;
        listed.insert(listed.end(), more.begin(), more.end());
    }
    check_latest_first(forward, listed, "F7's meals differ from those read from the start");

    DailyTotalsFromEnd totals(path, block);
    check(totals.open(), "the daily totals did not open");
    totals.read_latest(kPageDays, 1u << 20);
    const std::vector<DayTotal> expected = forward_totals.days();
    bool in_date_order = true;
    for (std::size_t i = 1; i < forward.size(); ++i) in_date_order = in_date_order && forward[i - 1].date <= forward[i].date;
    if (in_date_order)
        check(same_days(last_days(totals.totals().days(), kPageDays), last_days(expected, kPageDays)),
              "the latest days of a file in date order were not whole when the screen opened");
    while (totals.read_block()) {
    }
    check(same_days(totals.totals().days(), expected), "the days read from the end differ");

    // The days of the meal in the middle of the file, and the thirty days
    // up to the date of its last meal.
    if (!forward.empty()) {
        const CalendarDate middle = forward[forward.size() / 2].date;
        const DayRange days{date_of_day_number(day_number(middle) - static_cast<long>(size % 3)), middle};
        std::vector<SavedMeal> dated, expected_dated;
        const DatedMealsSearch search =
            find_dated_meals(path, days, [&](const SavedMeal& meal) { dated.push_back(meal); }, UINT64_MAX, block);
        check(search.result == FileResult::ok, "the search for dated meals failed");
        for (const SavedMeal& meal : forward)
            if (days.contains(meal.date)) expected_dated.push_back(meal);
        check_latest_first(expected_dated, dated, "the meals found by date differ from those read from the start");

        const CalendarDate today = forward.back().date;
        LatestMeals recent_file(path);
        check(recent_file.open(), "the recent foods' reader did not open the file");
        const std::vector<RecentFood> recent = recent_foods(recent_file, today), oracle = recent_foods_of(forward, today);
        check(recent.size() == oracle.size(), "the recent foods differ in number");
        for (std::size_t i = 0; i < oracle.size(); ++i)
            check(recent[i].name == oracle[i].name && recent[i].times == oracle[i].times &&
                      recent[i].ounces_hundredths == oracle[i].ounces_hundredths,
                  "the recent foods differ from those of the whole file");
    }
    return 0;
}
