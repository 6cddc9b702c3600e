// SPDX-License-Identifier: MIT
// Logging a day over a 100 MB MEALS.TXT: F3's recent foods and F7's first
// page of saved meals, read from the end of the file (the last 30 days or the
// latest page only), each within 50 ms; and nutrilog-meals --delete of a meal
// in the middle of the file against a plain cp of it, within 2x, and against
// cp with a sync of the copy.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/clock.hpp"
#include "console/console.hpp"
#include "console/terminal.hpp"
#include "timing_terminal.hpp"
#include "files/calendar.hpp"
#include "files/meal_file.hpp"
#include "history/latest_meals.hpp"
#include "history/meal_deletion.hpp"
#include "meal/meal_context.hpp"
#include "meal/meal_state.hpp"
#include "meal/recent_foods.hpp"
#include "meal/saved_meal_list.hpp"
#include "run_program.hpp"

namespace {

namespace fs = std::filesystem;
using nutrilog::bench::TimingTerminal;
using Clock = std::chrono::steady_clock;
using nutrilog::bench::run_program;

constexpr nutrilog::CalendarDate kToday{2026, 12, 25};
constexpr int kMealsPerDay = 40;


// Meals of six items, kMealsPerDay a day, the last ones today: at least
// `bytes` of them.
void write_meal_file(const fs::path& file, std::size_t bytes) {
    const std::size_t per_meal = 6 * 48 + 5 * 48 - 110;  // about what a meal below takes
    const long days = static_cast<long>(bytes / per_meal / kMealsPerDay) + 1;
    const long first = nutrilog::day_number(kToday) - days + 1;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::string chunk;
    for (long day = first; day <= nutrilog::day_number(kToday); ++day) {
        const nutrilog::CalendarDate date = nutrilog::date_of_day_number(day);
        for (int meal = 0; meal < kMealsPerDay; ++meal) {
            std::vector<nutrilog::MealItem> items;
            for (int i = 1; i <= 6; ++i)
                items.push_back({"FOOD ITEM " + std::to_string((day * 7 + meal * 3 + i) % 150), 150 * i, 95 * i});
            for (std::string record : nutrilog::saved_meal_lines(
                     items, 1995, {date.year, date.month, date.day, meal % 24, meal % 60})) {
                record.erase(record.find_last_not_of(' ') + 1);
                chunk += record + "\r\n";
            }
        }
        if (chunk.size() >= (1u << 20)) {
            out << chunk;
            chunk.clear();
        }
    }
    out << chunk;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

template <typename Run>
double median_ms(int runs, Run run) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) times.push_back(run());
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double since_ms(Clock::time_point start, Clock::time_point end = Clock::now()) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace

int main() {
    std::string pattern = (fs::temp_directory_path() / "nutrilog-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const fs::path root = pattern;
    int status = 0;
    try {
        const fs::path meals = root / "MEALS.TXT";
        write_meal_file(meals, 100u * 1024 * 1024);
        const auto size = static_cast<double>(fs::file_size(meals));

        std::size_t found = 0;
        const double recent = median_ms(21, [&] {
            const Clock::time_point start = Clock::now();
            nutrilog::LatestMeals file(meals);
            if (!file.open()) throw std::runtime_error("cannot open " + meals.string());
            found = nutrilog::recent_foods(file, kToday).size();
            return since_ms(start);
        });
        std::printf("F3 recent foods over %.0f MB: %zu foods in %.2f ms (median of 21)\n", size / 1e6, found, recent);
        std::printf("RESULT logging: F3 recent foods, 100 MB MEALS.TXT|%.2f ms|<= 50 ms|%s\n", recent,
                    recent <= 50 ? "yes" : "no");

        const double first_page = median_ms(21, [&] {
            TimingTerminal terminal;
            nutrilog::Console console(terminal);
            nutrilog::MealState state;
            nutrilog::MealContext ctx{console, state, nullptr, nullptr, nullptr, meals, {}};
            const Clock::time_point start = Clock::now();
            nutrilog::add_saved_meal(ctx);
            if (!terminal.first_present()) throw std::runtime_error("F7 showed no page");
            return since_ms(start, *terminal.first_present());
        });
        std::printf("F7 first page over %.0f MB: %.2f ms (median of 21)\n", size / 1e6, first_page);
        std::printf("RESULT logging: F7 saved meals, 100 MB MEALS.TXT|%.2f ms|<= 50 ms|%s\n", first_page,
                    first_page <= 50 ? "yes" : "no");

        // nutrilog-meals --delete of a meal half-way through, against cp of
        // the same file (and cp with a sync of the copy, which is what the
        // deletion's fsync of its new file costs beside it), in rounds of one
        // each, as processes of their own.
        const std::string tool = (fs::canonical("/proc/self/exe").parent_path() / "nutrilog-meals").string();
        const fs::path copy = root / "COPY.TXT", backup = root / "MEALS.BAK";
        long number = 0;
        {
            nutrilog::MealFile file(meals);
            number = nutrilog::scan_meal_file(file, [](const nutrilog::SavedMeal&) {}).meals / 2;
        }
        constexpr int kRounds = 7;
        std::vector<double> cp_ms, cp_sync_ms, delete_ms, ratios, sync_ratios;
        for (int round = 0; round < kRounds; ++round) {
            fs::remove(copy);
            const double cp = run_program("cp", {meals.string(), copy.string()}).seconds * 1000;
            fs::remove(copy);
            const double cp_sync = (run_program("cp", {meals.string(), copy.string()}).seconds +
                                    run_program("sync", {copy.string()}).seconds) * 1000;
            fs::remove(copy);
            // The backup of the round before holds the old file: gone first,
            // as the copy is, so that neither run frees a file meanwhile.
            fs::remove(backup);
            const double deletion =
                run_program(tool, {"--delete", std::to_string(number), "--yes", meals.string()}).seconds * 1000;
            cp_ms.push_back(cp);
            cp_sync_ms.push_back(cp_sync);
            delete_ms.push_back(deletion);
            ratios.push_back(deletion / cp);
            sync_ratios.push_back(deletion / cp_sync);
        }
        fs::remove(backup);

        // Where the deletion's time goes: finding the meal (the scan up to
        // it), and a copy of the whole file as the deletion copies it, then
        // its fsync.
        std::vector<double> scan_ms, copy_ms, fsync_ms;
        for (int round = 0; round < kRounds; ++round) {
            Clock::time_point start = Clock::now();
            const nutrilog::MealSearch search = nutrilog::find_saved_meal(meals, number);
            if (!search.place) throw std::runtime_error("no meal to delete");
            scan_ms.push_back(since_ms(start));
            fs::remove(copy);
            const int in = ::open(meals.c_str(), O_RDONLY | O_CLOEXEC);
            const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (in < 0 || out < 0) throw std::runtime_error("cannot copy " + meals.string());
            start = Clock::now();
            for (ssize_t n; (n = ::copy_file_range(in, nullptr, out, nullptr, 8 << 20, 0)) > 0;) {
            }
            copy_ms.push_back(since_ms(start));
            start = Clock::now();
            ::fsync(out);
            fsync_ms.push_back(since_ms(start));
            ::close(in);
            ::close(out);
        }
        fs::remove(copy);
        const auto show = [](const char* what, const std::vector<double>& values, const char* unit = " ms") {
            const nutrilog::bench::Spread s = nutrilog::bench::spread(values);
            std::printf("  %s: %.2f%s (%.2f to %.2f)\n", what, s.median, unit, s.low, s.high);
        };
        std::printf("--delete over %.0f MB, medians of %d rounds (lowest to highest):\n", size / 1e6, kRounds);
        show("nutrilog-meals --delete", delete_ms);
        show("cp", cp_ms);
        show("cp and sync of the copy", cp_sync_ms);
        show("--delete over cp, round by round", ratios, "x");
        show("--delete over cp and sync, round by round", sync_ratios, "x");
        std::printf("  where --delete's time goes:\n");
        show("  finding the meal (the scan up to it)", scan_ms);
        show("  a plain copy of the file in the kernel", copy_ms);
        show("  its fsync", fsync_ms);
        const double ratio = nutrilog::bench::median(ratios), sync_ratio = nutrilog::bench::median(sync_ratios);
        std::printf("RESULT logging: --delete vs cp, 100 MB MEALS.TXT|%.2fx (%.1f ms vs %.1f ms)|<= 2x|%s\n", ratio,
                    nutrilog::bench::median(delete_ms), nutrilog::bench::median(cp_ms), ratio <= 2 ? "yes" : "no");
        std::printf("RESULT logging: --delete vs cp and sync, 100 MB MEALS.TXT|%.2fx (%.1f ms vs %.1f ms)|<= 2x|%s\n",
                    sync_ratio, nutrilog::bench::median(delete_ms), nutrilog::bench::median(cp_sync_ms),
                    sync_ratio <= 2 ? "yes" : "no");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_logging: %s\n", e.what());
        status = 1;
    }
    fs::remove_all(root);
    return status;
}
