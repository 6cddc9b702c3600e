// SPDX-License-Identifier: MIT
// The meal review's first page on a 1 KB and on a 100 MB MEALS.TXT: the time
// from entering the review to the first page on the terminal, and the peak
// memory the review adds. The review reads the file line by line, so neither
// should grow with the file. Each file is measured in its own child process,
// so the two peaks are separate.
#include <stdlib.h>
#include <sys/resource.h>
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

#include "files/database_places.hpp"
#include "measure_in_child.hpp"
#include "console/console.hpp"
#include "console/terminal.hpp"
#include "timing_terminal.hpp"
#include "files/meal_file.hpp"
#include "files/print_destinations.hpp"
#include "review/meal_review.hpp"

namespace {

namespace fs = std::filesystem;
using nutrilog::bench::TimingTerminal;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 300;


// One saved meal as the file holds it.
std::string saved_meal_block(int minute) {
    std::vector<nutrilog::MealItem> items;
    for (int i = 1; i <= 6; ++i) {
        std::string name = "FOOD ITEM NUMBER " + std::to_string(i);
        name.resize(32, ' ');
        items.push_back({name, 150 * i, 95 * i});
    }
    std::string block;
    for (std::string record : nutrilog::saved_meal_lines(items, 1995, {1991, 3, 14, 12, minute % 60})) {
        record.erase(record.find_last_not_of(' ') + 1);
        block += record + "\r\n";
    }
    return block;
}

// MEALS.TXT of saved meals, at least `bytes` long, written a megabyte at a time.
void write_meal_file(const fs::path& file, std::size_t bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::string chunk;
    std::size_t written = 0;
    for (int minute = 0; written < bytes; ++minute) {
        chunk += saved_meal_block(minute);
        if (chunk.size() >= (1u << 20) || written + chunk.size() >= bytes) {
            out << chunk;
            written += chunk.size();
            chunk.clear();
        }
    }
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

long peak_rss_kb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Figures {
    double median_us = 0;
    double best_us = 0;
    long peak_growth_kb = 0;
};

// In this process: enters the review kRuns times and times the first page.
Figures measure_here(const fs::path& dir) {
    nutrilog::FileDestination printer(nutrilog::print_file_place(dir));
    long before = peak_rss_kb();
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        TimingTerminal terminal;
        nutrilog::Console console(terminal);
        Clock::time_point start = Clock::now();
        nutrilog::review_meals(console, nutrilog::meal_file_place(dir), printer);
        if (!terminal.first_present()) throw std::runtime_error("no page was shown");
        times.push_back(std::chrono::duration<double, std::micro>(*terminal.first_present() - start).count());
    }
    Figures f;
    f.peak_growth_kb = peak_rss_kb() - before;
    std::sort(times.begin(), times.end());
    f.median_us = times[times.size() / 2];
    f.best_us = times.front();
    return f;
}

// The same in a child process of its own.
Figures measure_in_child(const fs::path& dir) {
    return nutrilog::bench::in_child_process([&] { return measure_here(dir); });
}

Figures better(const Figures& a, const Figures& b) {
    Figures f = a.median_us <= b.median_us ? a : b;
    f.best_us = std::min(a.best_us, b.best_us);
    f.peak_growth_kb = std::max(a.peak_growth_kb, b.peak_growth_kb);
    return f;
}

}  // namespace

int main() {
    std::string pattern = (fs::temp_directory_path() / "nutrilog-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const fs::path root = pattern;
    int status = 0;
    try {
        const fs::path small = root / "small", large = root / "large";
        fs::create_directories(small);
        fs::create_directories(large);
        write_meal_file(small / "MEALS.TXT", 1024);
        write_meal_file(large / "MEALS.TXT", 100u * 1024 * 1024);

        // Alternating rounds, keeping each file's best, so neither gains from
        // going second.
        Figures s = measure_in_child(small);
        Figures l = measure_in_child(large);
        for (int round = 1; round < 3; ++round) {
            s = better(s, measure_in_child(small));
            l = better(l, measure_in_child(large));
        }
        double ratio = l.median_us / s.median_us;
        long growth = l.peak_growth_kb - s.peak_growth_kb;
        std::printf("MEALS.TXT of %8ju bytes: first page in %7.1f us (median of %d, best %.1f), peak memory +%ld KB\n",
                    static_cast<uintmax_t>(fs::file_size(small / "MEALS.TXT")), s.median_us, kRuns, s.best_us,
                    s.peak_growth_kb);
        std::printf("MEALS.TXT of %8ju bytes: first page in %7.1f us (median of %d, best %.1f), peak memory +%ld KB\n",
                    static_cast<uintmax_t>(fs::file_size(large / "MEALS.TXT")), l.median_us, kRuns, l.best_us,
                    l.peak_growth_kb);
        std::printf("RESULT review: first page, 100 MB vs 1 KB MEALS.TXT|%.2fx (%.1f us vs %.1f us)|<= 1.5x|%s\n",
                    ratio, l.median_us, s.median_us, ratio <= 1.5 ? "yes" : "no");
        std::printf("RESULT review: peak memory growth, 100 MB vs 1 KB MEALS.TXT|%ld KB (+%ld KB vs +%ld KB)|<= 2048 KB|%s\n",
                    growth, l.peak_growth_kb, s.peak_growth_kb, growth <= 2048 ? "yes" : "no");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_review: %s\n", e.what());
        status = 1;
    }
    fs::remove_all(root);
    return status;
}
