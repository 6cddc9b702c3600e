// SPDX-License-Identifier: MIT
// Start-up: from exec to the first paint of the title-and-menu screen, for
// the real program with the bundled database and with one of 100,000 foods,
// against a bare C program that paints the same cells with ncursesw and
// links nothing of NUTRILOG (bench/yardstick/paint_cells.c); and with a
// database of 1,000,000 foods against the bundled one. All run under a
// pseudo-terminal, taking turns; the figure is the median of many runs.

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/title_screen.hpp"
#include "base/cp437.hpp"
#include "console/run_screen.hpp"
#include "files/food_facts.hpp"
#include "mkdb/food_db_builder.hpp"

namespace nutrilog {
namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 41;
constexpr int kTimeoutMs = 10000;
constexpr double kTarget = 1.5;
// A million foods start at most this many times as slowly as the bundled database.
constexpr double kMillionTarget = 2.0;
constexpr int kMillion = 1000000;
// The last text of the menu; the screen is complete once it has arrived.
constexpr std::string_view kMarker = "C E M or Q";

// The cells of the title-and-menu screen as the yardstick reads them: per
// cell a little-endian Unicode code point and the PC attribute.
void write_menu_cells(const fs::path& file) {
    Screen model;
    draw_title_and_menu(model);
    park_cursor(model);
    std::string bytes;
    for (int line = 1; line <= kLines; ++line)
        for (int column = 1; column <= kColumns; ++column) {
            const Cell& cell = model.at(line, column);
            char32_t code = cp437_to_unicode(cell.ch);
            for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((code >> shift) & 0xFF);
            bytes += static_cast<char>(cell.attr);
        }
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs argv in `dir` under a pty; milliseconds from fork to the marker.
double time_to_menu(const std::vector<std::string>& argv, const fs::path& dir) {
    struct winsize ws {};
    ws.ws_row = kLines;
    ws.ws_col = kColumns;
    int master = -1;
    auto started = std::chrono::steady_clock::now();
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("LC_ALL");
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    std::string output;
    double ms = -1;
    char buffer[65536];
    while (true) {
        struct pollfd pfd {master, POLLIN, 0};
        int ready = poll(&pfd, 1, kTimeoutMs);
        if (ready == 0) break;
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        output.append(buffer, static_cast<size_t>(n));
        if (ms < 0 && output.find(kMarker) != std::string::npos) {
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            if (write(master, "q", 1) != 1) break;
        }
    }
    close(master);
    int status = 0;
    if (ms < 0) kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    if (ms < 0) throw std::runtime_error("the menu never appeared for " + argv[0]);
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The first (q = 1) or third (q = 3) quartile: the spread around the median.
double quartile(std::vector<double> v, int q) {
    std::sort(v.begin(), v.end());
    return v[v.size() * static_cast<std::size_t>(q) / 4];
}

fs::path make_dir() {
    std::string pattern = (fs::temp_directory_path() / "nutrilog-startup-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// `count` foods, each with three household measures and its nutrients
// beside them (which start-up leaves for the first F3 or F4 to read) when
// `with_facts`.
void write_large_database(const fs::path& file, int count, bool with_facts) {
    std::vector<Food> foods;
    std::vector<FoodWithFacts> facts;
    for (int i = 0; i < count; ++i) {
        foods.push_back({"FOOD " + std::to_string(1000000 + i), i % 1000});
        if (!with_facts) continue;
        FoodFacts f{{{"CUP", 24000}, {"TBSP", 1500}, {"SLICE", 2800 + i % 100}}, {}};
        for (std::size_t n = 0; n < kNutrientCount; ++n) f.nutrients.per_100g[n] = 1000 + (i + static_cast<long>(n)) % 9000;
        facts.push_back({foods.back(), std::move(f)});
    }
    std::string image = database_bytes(block_foods(foods).records);
    std::ofstream(file, std::ios::binary).write(image.data(), static_cast<std::streamsize>(image.size()));
    if (!with_facts) return;
    std::string measures_image = food_facts_file_bytes(std::move(facts), image);
    std::ofstream(facts_path_for(file), std::ios::binary)
        .write(measures_image.data(), static_cast<std::streamsize>(measures_image.size()));
}

int parent(const fs::path& self) {
    fs::path build = self.parent_path();
    fs::path program = build / "nutrilog";
    fs::path bundled = build / "CALORIE.DAT";
    fs::path yardstick_program = build / "bench_paint_cells";
    for (const fs::path& needed : {program, bundled, yardstick_program}) {
        if (!fs::exists(needed)) {
            std::fprintf(stderr, "bench_startup: needs %s\n", needed.c_str());
            return 1;
        }
    }
    fs::path small_dir = make_dir();
    fs::path large_dir = make_dir();
    fs::copy_file(bundled, small_dir / "CALORIE.DAT");
    if (fs::exists(facts_path_for(bundled))) fs::copy_file(facts_path_for(bundled), small_dir / "CALORIE.MSR");
    write_large_database(large_dir / "CALORIE.DAT", 100000, true);
    const fs::path cells = small_dir / "menu.cells";
    write_menu_cells(cells);

    // The million foods' database takes seconds to make: it is kept in the
    // build directory and made again only when missing.
    const fs::path million_dir = build / "bench-data" / "startup-1m";
    // Start-up does not open the facts file, so it has none.
    if (!fs::exists(million_dir / "CALORIE.DAT")) {
        const fs::path making = million_dir.string() + ".new";
        fs::remove_all(making);
        fs::create_directories(making);
        write_large_database(making / "CALORIE.DAT", kMillion, false);
        fs::remove_all(million_dir);
        fs::rename(making, million_dir);
    }

    std::vector<double> yardstick, with_bundled, with_large, with_million;
    for (int i = 0; i < kRuns; ++i) {
        yardstick.push_back(time_to_menu({yardstick_program.string(), cells.string()}, small_dir));
        with_bundled.push_back(time_to_menu({program.string()}, small_dir));
        with_large.push_back(time_to_menu({program.string()}, large_dir));
        with_million.push_back(time_to_menu({program.string()}, million_dir));
    }
    fs::remove_all(small_dir);
    fs::remove_all(large_dir);

    double base = median(yardstick);
    auto report = [&](const char* name, double ms) {
        double ratio = ms / base;
        std::printf("%-40s %7.2f ms (bare C ncursesw program %.2f ms)\n", name, ms, base);
        std::printf("RESULT startup: %s|%.2fx (%.2f vs %.2f ms)|<= %.1fx|%s\n", name, ratio, ms, base, kTarget,
                    ratio <= kTarget ? "yes" : "no");
    };
    report("exec to menu, bundled database", median(with_bundled));
    report("exec to menu, 100,000 foods", median(with_large));
    const double bundled_ms = median(with_bundled);
    const double million = median(with_million);
    const double ratio = million / bundled_ms;
    std::printf("%-40s %7.2f ms (bundled database %.2f ms; spread %.2f-%.2f ms, bundled %.2f-%.2f ms)\n",
                "exec to menu, 1,000,000 foods", million, bundled_ms, quartile(with_million, 1), quartile(with_million, 3),
                quartile(with_bundled, 1), quartile(with_bundled, 3));
    std::printf("RESULT startup: exec to menu, 1,000,000 foods vs bundled|%.2fx (%.2f vs %.2f ms)|<= %.1fx|%s\n", ratio,
                million, bundled_ms, kMillionTarget, ratio <= kMillionTarget ? "yes" : "no");
    return 0;
}

}  // namespace
}  // namespace nutrilog

int main() {
    return nutrilog::parent(std::filesystem::canonical("/proc/self/exe"));
}
