// SPDX-License-Identifier: MIT
// The daily totals of a 1 GB MEALS.TXT: the D screen opens (its first
// picture presented) from the end of the file, against reading the whole file
// from its start as the screen once did, measured in turns in one run; the
// longest step of its reading between two looks for a key; and
// the meal screen's day so far (the calories saved today, looked for by the
// meals' headers from the end), against the whole read; and
// nutrilog-meals --days 7 through the file's day index (the first time, which
// makes the index, and after a save), against wc -l of the same file. The file, the
// meals of 57 years in date order but for a meal logged a month late every
// 97th day, is made once under the build directory and kept.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.hpp"
#include "console/console.hpp"
#include "console/terminal.hpp"
#include "timing_terminal.hpp"
#include "base/text.hpp"
#include "files/calendar.hpp"
#include "files/meal_day_index.hpp"
#include "files/meal_file.hpp"
#include "history/daily_totals.hpp"
#include "history/daily_totals_screen.hpp"
#include "history/dated_meals.hpp"
#include "meals/meals_command.hpp"

namespace {

namespace fs = std::filesystem;
using nutrilog::bench::TimingTerminal;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kFileBytes = std::uint64_t{1} << 30;
constexpr nutrilog::CalendarDate kFirstDay{1970, 1, 1};
constexpr nutrilog::CalendarDate kToday{2026, 12, 25};
constexpr double kOpenTargetMs = 10;
constexpr double kStepTargetMs = 100;

double since_ms(Clock::time_point start, Clock::time_point end = Clock::now()) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

struct Spread {
    double median = 0, low = 0, high = 0;
};

Spread spread_of(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

// The lines of one saved meal of thirteen items as the program writes them.
std::string meal_text(nutrilog::CalendarDate date, int meal) {
    std::vector<nutrilog::MealItem> items;
    long total = 0;
    for (int i = 1; i <= 13; ++i) {
        items.push_back({"FOOD ITEM NUMBER " + std::to_string((meal * 13 + i) % 200), 100 + 37 * i, 20 + 11 * i});
        total += 20 + 11 * i;
    }
    std::string text;
    for (std::string record :
         nutrilog::saved_meal_lines(items, total, {date.year, date.month, date.day, meal % 24, (meal * 7) % 60})) {
        record.erase(record.find_last_not_of(' ') + 1);
        text += record + "\r\n";
    }
    return text;
}

// The 1 GB file: the days from kFirstDay to kToday, as many meals a day as
// fill it, and every 97th day one meal more dated 30 days before.
void write_meal_file(const fs::path& file) {
    const long first = nutrilog::day_number(kFirstDay);
    const long days = nutrilog::day_number(kToday) - first + 1;
    const std::uint64_t per_meal = meal_text(kToday, 0).size();
    const long meals_a_day = static_cast<long>(kFileBytes / per_meal / static_cast<std::uint64_t>(days)) + 1;
    const fs::path part = file.string() + ".part";
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    std::string chunk;
    for (long day = first; day < first + days; ++day) {
        const nutrilog::CalendarDate date = nutrilog::date_of_day_number(day);
        for (int meal = 0; meal < meals_a_day; ++meal) chunk += meal_text(date, meal);
        if (day % 97 == 0 && day - 30 >= first) chunk += meal_text(nutrilog::date_of_day_number(day - 30), 99);
        if (chunk.size() >= (8u << 20)) {
            out << chunk;
            chunk.clear();
        }
    }
    out << chunk;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + part.string());
    fs::rename(part, file);
}

fs::path meal_file_of_the_build() {
    const fs::path dir = fs::canonical("/proc/self/exe").parent_path() / "bench-data";
    fs::create_directories(dir);
    const fs::path file = dir / "MEALS-1GB.TXT";
    std::error_code ec;
    const std::uint64_t size = fs::file_size(file, ec);
    if (ec || size < kFileBytes || size > kFileBytes + (64u << 20)) {
        std::printf("writing %s (once)...\n", file.c_str());
        std::fflush(stdout);
        write_meal_file(file);
    }
    return file;
}


double screen_open_ms(const fs::path& meals) {
    TimingTerminal terminal;
    nutrilog::Console console(terminal);
    const Clock::time_point start = Clock::now();
    nutrilog::show_daily_totals(console, meals);
    if (!terminal.first_present()) throw std::runtime_error("the D screen showed nothing");
    return since_ms(start, *terminal.first_present());
}

// The whole file read from its start, as the D screen read it before it
// showed anything.
double whole_read_ms(const fs::path& meals, long& days) {
    const Clock::time_point start = Clock::now();
    nutrilog::MealFile file(meals);
    const nutrilog::DailyHistory history = nutrilog::read_daily_history(file);
    if (!history.scan.read_whole()) throw std::runtime_error("cannot read " + meals.string());
    days = static_cast<long>(history.days.size());
    return since_ms(start);
}

double wc_ms(const fs::path& meals) {
    const std::string command = "wc -l < '" + meals.string() + "' > /dev/null";
    const Clock::time_point start = Clock::now();
    if (std::system(command.c_str()) != 0) throw std::runtime_error("wc failed");
    return since_ms(start);
}

double days_ms(const fs::path& meals) {
    const nutrilog::FixedClock clock({kToday.year, kToday.month, kToday.day, 12, 0});
    nutrilog::MealsEnvironment env{clock};
    std::ostringstream out, err;
    const std::string file = meals.string();
    const std::string_view args[] = {"--days", "7", file};
    const Clock::time_point start = Clock::now();
    if (nutrilog::run_meals(args, env, out, err) != 0) throw std::runtime_error("--days failed: " + err.str());
    const double ms = since_ms(start);
    if (out.str().find("7 days") == std::string::npos) throw std::runtime_error("--days 7 gave " + out.str());
    return ms;
}

}  // namespace

int main() {
    try {
        const fs::path meals = meal_file_of_the_build();
        const double megabytes = static_cast<double>(fs::file_size(meals)) / 1e6;

        // In turns: one whole read from the start, then five openings.
        std::vector<double> opens, whole;
        long days = 0;
        screen_open_ms(meals);  // the file into the page cache
        for (int turn = 0; turn < 5; ++turn) {
            whole.push_back(whole_read_ms(meals, days));
            for (int i = 0; i < 5; ++i) opens.push_back(screen_open_ms(meals));
        }
        const Spread open = spread_of(opens), anchor = spread_of(whole);
        std::printf("D screen over %.0f MB, %ld days: opens in %.2f ms (%.2f-%.2f, median of %zu); the whole file "
                    "read from its start %.0f ms (%.0f-%.0f, median of %zu)\n",
                    megabytes, days, open.median, open.low, open.high, opens.size(), anchor.median, anchor.low,
                    anchor.high, whole.size());
        std::printf("RESULT history from end: D screen open, 1 GB MEALS.TXT|%.2f ms (%.2f-%.2f; whole read %.0f ms)|"
                    "<= %.0f ms|%s\n",
                    open.median, open.low, open.high, anchor.median, kOpenTargetMs,
                    open.median <= kOpenTargetMs ? "yes" : "no");

        // The rest of the file as the screen reads it between keys: its
        // steps, and the whole of it.
        nutrilog::DailyTotalsFromEnd reader(meals);
        if (!reader.open()) throw std::runtime_error("cannot open " + meals.string());
        const Clock::time_point start = Clock::now();
        reader.read_latest(14, 1u << 20);
        std::vector<double> steps;
        while (!reader.done()) {
            const Clock::time_point step = Clock::now();
            const std::uint64_t left = reader.file().bytes_left();
            while (left - reader.file().bytes_left() < (2u << 20) && reader.read_block()) {
            }
            reader.totals().days();
            steps.push_back(since_ms(step));
        }
        const double all = since_ms(start);
        const Spread step = spread_of(steps);
        if (static_cast<long>(reader.totals().days().size()) != days)
            throw std::runtime_error("the days read from the end are not those read from the start");
        std::printf("the rest read from the end in %.0f ms, %zu steps of %.2f ms (%.2f-%.2f)\n", all, steps.size(),
                    step.median, step.low, step.high);
        std::printf("RESULT history from end: longest step between two looks for a key, 1 GB|%.1f ms|<= %.0f ms|%s\n",
                    step.high, kStepTargetMs, step.high <= kStepTargetMs ? "yes" : "no");

        // The day so far, in turns with the whole read as it was done.
        std::vector<double> day_line, day_whole;
        long saved = 0;
        for (int turn = 0; turn < 3; ++turn) {
            day_whole.push_back(whole_read_ms(meals, days));
            for (int i = 0; i < 3; ++i) {
                const Clock::time_point at = Clock::now();
                saved = nutrilog::calories_saved_on(meals, kToday);
                day_line.push_back(since_ms(at));
            }
        }
        const Spread line = spread_of(day_line), line_anchor = spread_of(day_whole);
        if (saved <= 0) throw std::runtime_error("no calories saved today");
        std::printf("the day so far (%ld calories) over %.0f MB: %.1f ms (%.1f-%.1f, median of %zu); the whole read "
                    "%.0f ms (%.0f-%.0f, median of %zu)\n",
                    saved, megabytes, line.median, line.low, line.high, day_line.size(), line_anchor.median,
                    line_anchor.low, line_anchor.high, day_whole.size());
        std::printf("RESULT history from end: meal screen's day so far, 1 GB MEALS.TXT|%.1f ms (%.2fx the whole read "
                    "%.0f ms)|<= 0.5x the whole read|%s\n",
                    line.median, line.median / line_anchor.median, line_anchor.median,
                    line.median <= 0.5 * line_anchor.median ? "yes" : "no");

        // --days 7 reads the stretches of the last week through the file's
        // day index. The first reading finds none: it reads every line (the
        // meals of any day may stand anywhere in the file, and the count of
        // lines that are not meal lines is the whole file's) and makes the
        // index. In turns with wc -l after that.
        fs::remove(nutrilog::day_index_path(meals));
        const double first_days = days_ms(meals);
        std::vector<double> day_runs, wc_runs;
        for (int turn = 0; turn < 5; ++turn) {
            wc_runs.push_back(wc_ms(meals));
            day_runs.push_back(days_ms(meals));
        }
        const Spread d = spread_of(day_runs), wc = spread_of(wc_runs);
        std::printf("nutrilog-meals --days 7 over %.0f MB: the first, making the day index, %.0f ms; then %.2f ms "
                    "(%.2f-%.2f); wc -l %.0f ms (%.0f-%.0f), medians of 5\n",
                    megabytes, first_days, d.median, d.low, d.high, wc.median, wc.low, wc.high);
        std::printf("RESULT history from end: nutrilog-meals --days 7, 1 GB MEALS.TXT|%.2f ms (the first, making the "
                    "day index, %.0f ms; wc -l %.0f ms)|<= %.0f ms|%s\n",
                    d.median, first_days, wc.median, kOpenTargetMs, d.median <= kOpenTargetMs ? "yes" : "no");

        // A save keeps the index up to date: the next --days 7 reads the
        // saved meal's stretch as well (and learns its days). The file is cut
        // back to its own bytes afterwards, for the next run.
        const std::uint64_t size = fs::file_size(meals);
        const nutrilog::SaveResult save = nutrilog::append_meal(
            meals, {{nutrilog::fit("APPLE", 32), 400, 80}}, 80, {kToday.year, kToday.month, kToday.day, 19, 0});
        if (!save.ok) throw std::runtime_error("the save failed: " + save.reason);
        std::vector<double> after_save;
        for (int turn = 0; turn < 3; ++turn) after_save.push_back(days_ms(meals));
        fs::resize_file(meals, size);
        const Spread a = spread_of(after_save);
        std::printf("RESULT history from end: nutrilog-meals --days 7 after a save, 1 GB MEALS.TXT|%.2f ms (the "
                    "first, reading the saved meal, %.2f ms)|<= %.0f ms|%s\n",
                    a.median, after_save[0], kOpenTargetMs, after_save[0] <= kOpenTargetMs ? "yes" : "no");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_history_end: %s\n", e.what());
        return 1;
    }
    return 0;
}
