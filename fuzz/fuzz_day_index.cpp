// SPDX-License-Identifier: MIT
// A MEALS.TXT of any content read through its day index gives what reading
// it from its start gives: the same days of the range asked for, the same
// count of meals and of lines that are not meal lines; after the reading
// that makes the index, after a later reading that uses it, and after saves
// that keep it up to date. The first byte of the input picks the size of the
// stretches, the second the number of pieces and the days asked for, the
// third the day of the meals saved.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.hpp"
#include "files/calendar.hpp"
#include "files/meal_day_index.hpp"
#include "files/meal_file.hpp"
#include "fuzz/fuzz_support.hpp"
#include "history/daily_totals.hpp"
#include "history/day_indexed_scan.hpp"
#include "history/saved_meals.hpp"

namespace {

using namespace nutrilog;
using fuzz::check;

struct Found {
    std::vector<DayTotal> days;
    MealScan scan;
};

Found from_the_start(const std::filesystem::path& path, const DayRange& range) {
    MealFile file(path);
    DailyHistory history = read_daily_history(file, range);
    return {history.days, history.scan};
}

Found through_the_index(const std::filesystem::path& path, const DayRange& range, std::size_t pieces,
                        const DayIndexSizes& sizes) {
    std::vector<DailyTotals> parts(pieces);
    MealFile file(path);
    Found found;
    found.scan = scan_days_in_pieces(file, range, pieces, [&](std::size_t piece) {
        return [&part = parts[piece]](const SavedMeal& meal) { part.add(meal); };
    }, sizes);
    DailyTotals all;
    for (const DailyTotals& part : parts)
        for (const DayTotal& day : part.days(range)) all.add_day(day);
    found.days = all.days(range);
    return found;
}

void check_same(const Found& got, const Found& want, std::string_view what) {
    check(got.scan.read_whole(), what);
    check(got.scan.meals == want.scan.meals, what);
    check(got.scan.skipped_lines == want.scan.skipped_lines, what);
    check(got.days.size() == want.days.size(), what);
    for (std::size_t i = 0; i < want.days.size(); ++i)
        check(got.days[i].date == want.days[i].date && got.days[i].meals == want.days[i].meals &&
                  got.days[i].items == want.days[i].items && got.days[i].calories == want.days[i].calories,
              what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    static const fuzz::ScratchDir dir("day-index");
    const std::filesystem::path path = dir / "MEALS.TXT";
    std::filesystem::remove(day_index_path(path));
    fuzz::write_file(path, std::string_view(reinterpret_cast<const char*>(data) + 3, size - 3));
    // Stretches of 1 to 128 bytes put their edges everywhere in a small input.
    const DayIndexSizes sizes{0, static_cast<std::uint64_t>(data[0] % 128 + 1), 1};
    const std::size_t pieces = data[1] % 4 + 1;

    check_same(through_the_index(path, {}, pieces, sizes), from_the_start(path, {}),
               "the reading that makes the index differs from the reading from the start");
    // The days around the middle one of the file's meals, or a range of
    // the window when there is none.
    const Found all = from_the_start(path, {});
    const CalendarDate middle = all.days.empty() ? CalendarDate{2026, 12, 25} : all.days[all.days.size() / 2].date;
    const long span = data[1] / 4 % 8;
    const DayRange range{date_of_day_number(day_number(middle) - span), date_of_day_number(day_number(middle) + span % 3)};
    check_same(through_the_index(path, range, pieces, sizes), from_the_start(path, range),
               "the reading through the index differs from the reading from the start");

    // Saves keep the index up to date (when the file ended with its line
    // end); the meals they add are found.
    const CalendarDate saved = date_of_day_number(day_number(middle) + data[2] % 5 - 2);
    for (int save = 0; save < 2; ++save) {
        const std::vector<MealItem> items = {{fit("APPLE", 32), 400, 80 + save}};
        check(append_meal(path, items, 80 + save, {saved.year, saved.month, saved.day, 12, 30}).ok,
              "the save failed");
        check_same(through_the_index(path, range, pieces, sizes), from_the_start(path, range),
                   "after a save, the reading through the index differs from the reading from the start");
    }
    return 0;
}
