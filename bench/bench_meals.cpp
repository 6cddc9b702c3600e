// SPDX-License-Identifier: MIT
// nutrilog-meals over a 100 MB MEALS.TXT: the daily table, the CSV and the
// JSON export against `wc -l` of the same file, run in turn with it (so that
// both meet the same machine), and its peak memory against a 1 KB file. The
// program is run as it is installed (build/nutrilog-meals, output to
// /dev/null), each run a process of its own, so its peak is its own.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "files/meal_file.hpp"
#include "run_program.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr int kRounds = 11;

// Three meals a day of four to six items, the days running on from 1990;
// the items are named FOOD ITEM NUMBER 1 to 6 unless `names` gives six.
void write_meal_file(const fs::path& file, std::size_t bytes, const std::vector<std::string>& names = {}) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::string chunk;
    std::size_t written = 0;
    for (long meal = 0; written < bytes; ++meal) {
        std::vector<nutrilog::MealItem> items;
        long total = 0;
        for (int i = 1; i <= 4 + meal % 3; ++i) {
            std::string name = names.empty() ? "FOOD ITEM NUMBER " + std::to_string(i) : names[i - 1];
            name.resize(32, ' ');
            items.push_back({name, 150 * i, 95 * i});
            total += 95 * i;
        }
        long day = meal / 3;
        nutrilog::DateTime when{1990 + static_cast<int>(day / 336 % 70), static_cast<int>(day / 28 % 12) + 1,
                                static_cast<int>(day % 28) + 1, 8 + 5 * static_cast<int>(meal % 3), 30};
        for (std::string record : nutrilog::saved_meal_lines(items, total, when)) {
            record.erase(record.find_last_not_of(' ') + 1);
            chunk += record + "\r\n";
        }
        if (chunk.size() >= (1u << 20) || written + chunk.size() >= bytes) {
            out << chunk;
            written += chunk.size();
            chunk.clear();
        }
    }
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

using Run = nutrilog::bench::ProgramRun;
using nutrilog::bench::median;
using nutrilog::bench::run_program;

// The median time and the highest peak of kRuns runs.
Run measure(const fs::path& tool, const std::vector<std::string>& args) {
    std::vector<double> times;
    Run result;
    for (int i = 0; i < kRuns; ++i) {
        Run r = run_program(tool, args);
        times.push_back(r.seconds);
        result.peak_kb = std::max(result.peak_kb, r.peak_kb);
    }
    result.seconds = median(times);
    return result;
}

// Commands measured in rounds, each round running every command once in
// turn, so that a busy moment of the machine falls on all of them alike.
struct Rounds {
    std::vector<std::vector<double>> seconds;  // per command, per round
    std::vector<long> peak_kb;                 // per command, the highest

    double median_of(std::size_t command) const { return median(seconds[command]); }
    // The command's time over the first command's, round by round: the
    // lowest, the median and the highest.
    nutrilog::bench::Spread ratios(std::size_t command) const {
        std::vector<double> r;
        for (std::size_t i = 0; i < seconds[0].size(); ++i) r.push_back(seconds[command][i] / seconds[0][i]);
        return nutrilog::bench::spread(r);
    }
};

Rounds in_rounds(int rounds, const std::vector<std::pair<std::string, std::vector<std::string>>>& commands) {
    Rounds result;
    result.seconds.resize(commands.size());
    result.peak_kb.resize(commands.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t c = 0; c < commands.size(); ++c) {
            const Run r = run_program(commands[c].first, commands[c].second);
            result.seconds[c].push_back(r.seconds);
            result.peak_kb[c] = std::max(result.peak_kb[c], r.peak_kb);
        }
    }
    return result;
}

}  // namespace

int main(int, char** argv) {
    const fs::path tool = fs::canonical("/proc/self/exe").parent_path() / "nutrilog-meals";
    if (!fs::exists(tool)) {
        std::fprintf(stderr, "bench_meals: %s is missing (argv[0] %s)\n", tool.c_str(), argv[0]);
        return 1;
    }
    std::string pattern = (fs::temp_directory_path() / "nutrilog-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const fs::path root = pattern;
    int status = 0;
    try {
        const fs::path small = root / "small.txt", large = root / "large.txt";
        write_meal_file(small, 1024);
        write_meal_file(large, 100u * 1024 * 1024);
        const double megabytes = static_cast<double>(fs::file_size(large)) / (1024 * 1024);

        Run small_table = measure(tool, {small.string()});
        // wc -l first in every round: the anchor the three outputs are held to.
        const Rounds rounds = in_rounds(kRounds, {{"wc", {"-l", large.string()}},
                                                  {tool.string(), {large.string()}},
                                                  {tool.string(), {"--csv", large.string()}},
                                                  {tool.string(), {"--json", large.string()}}});
        Run table{rounds.median_of(1), rounds.peak_kb[1]};
        // The daily table with the nutrients of bundled foods, against the
        // same file's table without them.
        const fs::path foods = root / "foods.txt";
        const fs::path database = tool.parent_path() / "CALORIE.DAT";
        write_meal_file(foods, 100u * 1024 * 1024, {"BACON", "BANANA", "BREAD", "BUTTER", "EGG", "MILK"});
        // The table without them first in every round: the anchor.
        const Rounds with_nutrients =
            in_rounds(kRounds, {{tool.string(), {foods.string()}},
                                {tool.string(), {"--nutrients", "--db", database.string(), foods.string()}}});
        const Run plain{with_nutrients.median_of(0), with_nutrients.peak_kb[0]};
        const Run nutrients{with_nutrients.median_of(1), with_nutrients.peak_kb[1]};
        const nutrilog::bench::Spread nutrients_spread = with_nutrients.ratios(1);
        const double nutrients_ratio = nutrients_spread.median;
        std::printf("daily table with --nutrients: %.3f s against %.3f s without (medians of %d rounds); its time "
                    "over the plain table's round by round: %.2fx to %.2fx, median %.2fx\n",
                    nutrients.seconds, plain.seconds, kRounds, nutrients_spread.low, nutrients_spread.high,
                    nutrients_spread.median);
        long growth = table.peak_kb - small_table.peak_kb;
        std::printf("daily table of %.0f MB: peak %ld KB; of 1 KB: peak %ld KB\n", megabytes, table.peak_kb,
                    small_table.peak_kb);
        struct Row {
            std::size_t command;
            const char* what;
            double target;
        };
        for (const Row& row : {Row{1, "daily table", 2}, Row{2, "--csv", 3}, Row{3, "--json", 3}}) {
            const nutrilog::bench::Spread ratio = rounds.ratios(row.command);
            const double seconds = rounds.median_of(row.command), wc = rounds.median_of(0);
            std::printf("%s of %.0f MB: %.1f ms, wc -l %.1f ms (medians of %d rounds); its time over wc -l's "
                        "round by round: %.2fx to %.2fx, median %.2fx\n",
                        row.what, megabytes, seconds * 1000, wc * 1000, kRounds, ratio.low, ratio.high, ratio.median);
            std::printf("RESULT meals: %s vs wc -l, 100 MB MEALS.TXT|%.2fx (%.1f ms vs %.1f ms)|<= %.0fx|%s\n",
                        row.what, ratio.median, seconds * 1000, wc * 1000, row.target,
                        ratio.median <= row.target ? "yes" : "no");
        }
        std::printf("RESULT meals: --nutrients daily table vs without, 100 MB|%.2fx (%.3f s vs %.3f s)|<= 1.5x|%s\n",
                    nutrients_ratio, nutrients.seconds, plain.seconds, nutrients_ratio <= 1.5 ? "yes" : "no");
        std::printf("RESULT meals: peak memory growth, 100 MB vs 1 KB MEALS.TXT|%ld KB (%ld KB vs %ld KB)|<= 2048 KB|%s\n",
                    growth, table.peak_kb, small_table.peak_kb, growth <= 2048 ? "yes" : "no");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_meals: %s\n", e.what());
        status = 1;
    }
    fs::remove_all(root);
    return status;
}
