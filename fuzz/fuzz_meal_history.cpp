// SPDX-License-Identifier: MIT
// The daily totals of a MEALS.TXT of any content: every meal they take in is
// one the program could have saved (written again, it reads back as the same
// meal with no line skipped), the scan finds what the records read one at a
// time and the pieces of the file read side by side give, the days add up to the meals, and nutrilog-meals
// ends with 0 and one CSV row per item in every output.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.hpp"
#include "files/meal_file.hpp"
#include "fuzz/fuzz_support.hpp"
#include "history/daily_totals.hpp"
#include "history/day_indexed_scan.hpp"
#include "history/meal_deletion.hpp"
#include "history/saved_meals.hpp"
#include "meals/meals_command.hpp"

namespace {

using namespace nutrilog;
using fuzz::check;

std::vector<SavedMeal> scan(const std::filesystem::path& path, MealScan& result) {
    MealFile file(path);
    std::vector<SavedMeal> meals;
    result = scan_meal_file(file, [&](const SavedMeal& meal) { meals.push_back(meal); });
    check(result.read_whole(), "a regular file was not read to its end");
    check(result.meals == static_cast<long>(meals.size()), "the meal count differs from the meals handed over");
    return meals;
}

// The meals of the file found from its records one at a time, each through
// the scanner's general reading of a line (no line taken straight from the
// file's bytes).
std::vector<SavedMeal> scan_record_by_record(const std::filesystem::path& path, long& skipped) {
    std::vector<SavedMeal> meals;
    SavedMealScanner scanner([&](const SavedMeal& meal) { meals.push_back(meal); });
    MealFile file(path);
    check(file.open_input().ok(), "a regular file did not open");
    while (file.read_next().ok()) scanner.add_line(file.line());
    scanner.finish();
    skipped = scanner.skipped_lines();
    return meals;
}

bool same(const SavedMeal& a, const SavedMeal& b) {
    if (a.date != b.date || a.hour != b.hour || a.minute != b.minute || a.item_count != b.item_count) return false;
    for (std::size_t i = 0; i < a.item_count; ++i) {
        if (a.items()[i] != b.items()[i]) return false;
    }
    return true;
}

int run(std::vector<std::string_view> args, const std::string& file, std::string& out,
        std::uint64_t piece_bytes = MealsEnvironment{FixedClock{{}}}.piece_bytes) {
    static const FixedClock clock({2026, 12, 24, 12, 0});
    args.push_back(file);
    std::ostringstream o, e;
    MealsEnvironment env{clock, true, 60};
    env.piece_bytes = piece_bytes;
    int status = run_meals(args, env, o, e);
    out = o.str();
    return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::ScratchDir dir("meal-history");
    const std::filesystem::path path = dir / "MEALS.TXT", again = dir / "AGAIN.TXT";
    fuzz::write_file(path, std::string_view(reinterpret_cast<const char*>(data), size));

    MealScan first;
    const std::vector<SavedMeal> meals = scan(path, first);
    long skipped = 0;
    const std::vector<SavedMeal> by_record = scan_record_by_record(path, skipped);
    check(skipped == first.skipped_lines, "the scan and the record-by-record reading skip different lines");
    check(by_record.size() == meals.size(), "the scan and the record-by-record reading find different meals");
    for (std::size_t i = 0; i < meals.size(); ++i)
        check(same(meals[i], by_record[i]) && meals[i].number == by_record[i].number,
              "the scan and the record-by-record reading read a meal differently");
    std::string rewritten;
    long items = 0;
    DailyTotals totals;
    for (const SavedMeal& meal : meals) {
        std::vector<MealItem> lines(meal.items().begin(), meal.items().end());
        for (const std::string& record : saved_meal_lines(
                 lines, meal.calories(), {meal.date.year, meal.date.month, meal.date.day, meal.hour, meal.minute}))
            rewritten += record + "\r\n";
        items += static_cast<long>(meal.item_count);
        totals.add(meal);
    }
    // Read in pieces side by side, the meals are the scan's, piece after piece.
    {
        constexpr std::size_t kPieces = 5;
        std::vector<std::vector<SavedMeal>> pieces(kPieces);
        MealFile file(path);
        const MealScan in_pieces = scan_days_in_pieces(file, {}, kPieces, [&](std::size_t piece) {
            return [&found = pieces[piece]](const SavedMeal& meal) { found.push_back(meal); };
        }, {.index_from_bytes = 0});
        std::vector<SavedMeal> joined;
        for (const std::vector<SavedMeal>& piece : pieces) joined.insert(joined.end(), piece.begin(), piece.end());
        check(in_pieces.read_whole(), "a regular file was not read to its end in pieces");
        check(in_pieces.meals == first.meals && in_pieces.skipped_lines == first.skipped_lines,
              "the file read in pieces counts other meals or skipped lines than the scan");
        check(joined.size() == meals.size(), "the file read in pieces gives another number of meals");
        for (std::size_t i = 0; i < meals.size(); ++i)
            check(same(joined[i], meals[i]), "the file read in pieces reads a meal differently");
    }

    fuzz::write_file(again, rewritten);
    MealScan second;
    const std::vector<SavedMeal> read_again = scan(again, second);
    check(second.skipped_lines == 0, "a meal written again has lines that are skipped");
    check(read_again.size() == meals.size(), "meals written again read back as a different number");
    for (std::size_t i = 0; i < meals.size(); ++i) check(same(meals[i], read_again[i]), "a meal reads back changed");

    // --delete finds each meal where the scan has it: its bytes begin with its
    // header and read alone as that meal and nothing else.
    for (const std::size_t n : {std::size_t{1}, meals.size() / 2 + 1, meals.size()}) {
        if (n == 0 || n > meals.size()) continue;
        const MealSearch search = find_saved_meal(path, static_cast<long>(n));
        check(search.error.empty() && search.place.has_value(), "--delete did not find a meal the scan found");
        const MealSearch in_pieces = find_saved_meal(path, static_cast<long>(n), 7);
        check(in_pieces.place.has_value() && in_pieces.place->begin == search.place->begin &&
                  in_pieces.place->end == search.place->end,
              "--delete found the meal elsewhere counting the meals of small pieces");
        check(search.meals == static_cast<long>(n), "--delete counted the meals up to the one found differently");
        check(same(search.place->meal, meals[n - 1]), "--delete found another meal than the scan");
        fuzz::write_file(again, search.place->bytes);
        MealScan alone;
        const std::vector<SavedMeal> found = scan(again, alone);
        check(found.size() == 1 && alone.skipped_lines == 0 && same(found[0], meals[n - 1]),
              "the bytes --delete would take out are not the meal alone");
    }

    long day_meals = 0;
    for (const DayTotal& day : totals.days()) day_meals += day.meals;
    check(day_meals == static_cast<long>(meals.size()), "the days do not add up to the meals");

    std::string out;
    for (std::vector<std::string_view> args : {std::vector<std::string_view>{}, {"--chart", "--goal", "900"},
                                               {"--json"}, {"--recipe", "1", "FUZZ"}}) {
        int status = run(args, path.string(), out);
        check(status == 0 || (args.size() == 3 && status == 1), "nutrilog-meals failed on a readable file");
    }
    // Read in small pieces side by side, every output is the same.
    for (std::vector<std::string_view> args : {std::vector<std::string_view>{}, {"--csv"}, {"--json"}}) {
        std::string whole, pieces;
        run(args, path.string(), whole, 0);
        run(args, path.string(), pieces, 7);
        check(whole == pieces, "an output read in pieces differs from the reading from the start");
    }
    check(run({"--csv"}, path.string(), out) == 0, "--csv failed on a readable file");
    long rows = -1;  // the header
    for (char c : out) rows += c == '\n';
    check(rows == items, "--csv gave a row count that is not the item count");
    return 0;
}
