// SPDX-License-Identifier: MIT
// The word index at 1,000,000 foods: the first F3 of a run (which files the
// whole database by words) against one memmem scan of CALORIE.DAT, with names
// drawn from a vocabulary of 2,000 words and from one of 1,000,000 words; the
// memory that the index adds (peak and kept, the growth of the resident set
// over a run that only looks a name up by its beginning); and later F3s
// against the prefix lookup (F1, a name, ENTER) on the 2,000-word database.
//
// The databases are generated once and cached beside the benchmark. Each
// figure is the median of several runs, each run of the index in a process of
// its own, alternating with its anchor so that a busy machine slows both.
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/script_terminal.hpp"
#include "files/food_database.hpp"
#include "files/food_record.hpp"
#include "meal/food_lookup.hpp"
#include "meal/meal_context.hpp"
#include "meal/meal_state.hpp"
#include "measure_in_child.hpp"

namespace nutrilog {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFoods = 1'000'000;
constexpr int kRuns = 7;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Spread {
    double median, low, high;
};
Spread spread_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

// `count` different words of 3 to 9 capitals, a few form words among them.
std::vector<std::string> vocabulary(std::size_t count, std::mt19937& random) {
    const std::vector<std::string> forms = {"RAW", "DRY", "SOUP", "MIX", "COOKED", "BAKED"};
    std::vector<std::string> words;
    std::uniform_int_distribution<int> length(3, 9), letter(0, 25);
    // Random words first, then the form words, which every vocabulary keeps.
    while (words.size() + forms.size() < count) {
        const std::size_t want = count - forms.size() - words.size();
        for (std::size_t i = 0; i < want + want / 8 + 16; ++i) {
            std::string w(static_cast<std::size_t>(length(random)), 'A');
            for (char& c : w) c = static_cast<char>('A' + letter(random));
            if (std::find(forms.begin(), forms.end(), w) == forms.end()) words.push_back(std::move(w));
        }
        std::sort(words.begin(), words.end());
        words.erase(std::unique(words.begin(), words.end()), words.end());
        std::shuffle(words.begin(), words.end(), random);
        if (words.size() + forms.size() > count) words.resize(count - forms.size());
    }
    words.insert(words.end(), forms.begin(), forms.end());
    std::shuffle(words.begin(), words.end(), random);
    return words;
}

// A database of kFoods names of words of the vocabulary, two to five words
// of up to 32 characters, a comma after the first word of some; the words are
// taken round the shuffled vocabulary, so that every word is used.
void write_database(const fs::path& file, std::size_t vocabulary_size);

fs::path database(std::size_t vocabulary_size) {
    const fs::path dir = fs::canonical("/proc/self/exe").parent_path() / "bench-data";
    const fs::path file = dir / ("words-" + std::to_string(vocabulary_size) + "-v2.DAT");
    if (fs::exists(file)) return file;
    fs::create_directories(dir);
    // Made in a process of its own: the memory the making takes is not left
    // behind in the heap of this one, where the runs forked from it would
    // find it.
    bench::in_child_process([&] {
        write_database(file, vocabulary_size);
        return 0;
    });
    return file;
}

void write_database(const fs::path& file, std::size_t vocabulary_size) {
    std::mt19937 random(static_cast<unsigned>(vocabulary_size));
    std::vector<std::string> words = vocabulary(vocabulary_size, random);
    std::uniform_int_distribution<int> word_count(2, 5), comma(0, 2);
    std::size_t next = 0;
    std::vector<std::string> names;
    names.reserve(kFoods + kFoods / 10);
    while (names.size() < static_cast<std::size_t>(kFoods) + kFoods / 20) {
        std::string name;
        const int n = word_count(random);
        for (int k = 0; k < n; ++k) {
            const std::string& w = words[next];
            const std::string separator = k == 0 ? "" : (k == 1 && comma(random) == 0 ? ", " : " ");
            if (name.size() + separator.size() + w.size() > kFoodNameWidth) break;
            name += separator + w;
            if (++next == words.size()) {
                next = 0;
                std::shuffle(words.begin(), words.end(), random);
            }
        }
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return compare_food_names(a, b) < 0;
    });
    names.erase(std::unique(names.begin(), names.end(),
                            [](const std::string& a, const std::string& b) { return compare_food_names(a, b) == 0; }),
                names.end());
    names.resize(std::min<std::size_t>(names.size(), kFoods));
    std::string image;
    image.reserve(names.size() / kFoodEntriesPerRecord * kFoodRecordSize + kFoodRecordSize);
    for (std::size_t first = 0; first < names.size(); first += kFoodEntriesPerRecord) {
        FoodRecord record;
        for (int n = 1; n <= kFoodEntriesPerRecord; ++n) {
            const std::size_t i = first + static_cast<std::size_t>(n) - 1;
            if (i < names.size()) record.set_entry(n, names[i], static_cast<int>(i % 900));
        }
        record.set_key(record.name(1));
        image.append(record.bytes().data(), kFoodRecordSize);
    }
    const fs::path part = file.string() + ".part";
    std::ofstream(part, std::ios::binary).write(image.data(), static_cast<std::streamsize>(image.size()));
    fs::rename(part, file);
}

// The anchor: the file read once and searched for a text it does not hold.
double memmem_ms(const fs::path& file) {
    const Clock::time_point start = Clock::now();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + file.string());
    std::vector<char> bytes(fs::file_size(file));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) throw std::runtime_error("cannot read " + file.string());
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    static const char kAbsent[] = "QQ ZZ QQ";
    if (::memmem(bytes.data(), bytes.size(), kAbsent, sizeof kAbsent - 1) != nullptr) throw std::runtime_error("found");
    return ms_since(start);
}

// Runs the food lookup of the meal builder over `db` with a key script.
void run_lookup(FoodDatabase& db, MealState& meal, const std::string& script) {
    ScriptTerminal term(script);
    Console console(term);
    MealContext ctx{.console = console, .meal = meal, .foods = &db, .meal_file = {}, .fast_food_guide = {}};
    try {
        run_food_lookup(ctx);
    } catch (const ScriptExhausted&) {
    }
}

long status_kb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    throw std::runtime_error("no " + std::string(field));
}

struct Run {
    double ms = 0;       // the lookup, from its first key to the painted list
    double peak_mb = 0;  // the resident set's peak over it, above where it began
    double kept_mb = 0;  // the resident set after it, above where it began
};

// One run of the lookup in a process of its own: `typed` and `key`.
Run lookup_run(const fs::path& file, const std::string& typed, const std::string& key) {
    return bench::in_child_process([&] {
        FoodDatabase db(file);
        if (db.open_input() != FileResult::ok) throw std::runtime_error("cannot open " + file.string());
        MealState meal;
        run_lookup(db, meal, "a<Enter>");  // everything but the index touched once
        { std::ofstream("/proc/self/clear_refs") << "5"; }  // the peak from here
        const long before = status_kb("VmRSS:");
        const Clock::time_point start = Clock::now();
        run_lookup(db, meal, typed + key);
        Run run;
        run.ms = ms_since(start);
        run.peak_mb = static_cast<double>(status_kb("VmHWM:") - before) / 1024.0;
        run.kept_mb = static_cast<double>(status_kb("VmRSS:") - before) / 1024.0;
        return run;
    });
}

const char* met(bool yes) { return yes ? "yes" : "no"; }

void first_f3_figures(std::size_t vocabulary_size, double target, const char* label) {
    const fs::path file = database(vocabulary_size);
    memmem_ms(file);  // into the page cache
    std::vector<double> ratios, builds, anchors, peaks, kept, enter_peaks;
    for (int run = 0; run < kRuns; ++run) {
        const double anchor = memmem_ms(file);
        const Run f3 = lookup_run(file, "cooked", "<F3>");
        const Run enter = lookup_run(file, "cooked", "<Enter>");
        anchors.push_back(anchor);
        builds.push_back(f3.ms);
        ratios.push_back(f3.ms / anchor);
        peaks.push_back(f3.peak_mb - enter.peak_mb);
        kept.push_back(f3.kept_mb - enter.kept_mb);
    }
    const Spread ratio = spread_of(ratios), build = spread_of(builds), anchor = spread_of(anchors);
    const Spread peak = spread_of(peaks), resident = spread_of(kept);
    std::printf("%s: first F3 %.1f ms (%.1f-%.1f), memmem scan %.1f ms (%.1f-%.1f), ratio %.2fx (%.2f-%.2f)\n", label,
                build.median, build.low, build.high, anchor.median, anchor.low, anchor.high, ratio.median, ratio.low,
                ratio.high);
    std::printf("%s: the index adds %.1f MB at its peak (%.1f-%.1f), %.1f MB kept (%.1f-%.1f)\n", label, peak.median,
                peak.low, peak.high, resident.median, resident.low, resident.high);
    std::printf("RESULT word index: first F3 vs a memmem scan, 1,000,000 foods, %s|%.2fx (%.1f ms vs %.1f ms)|<= %.0fx|%s\n",
                label, ratio.median, build.median, anchor.median, target, met(ratio.median <= target));
    if (vocabulary_size == 2000)
        std::printf("RESULT word index: memory it adds, 1,000,000 foods, %s|+%.1f MB peak, +%.1f MB kept|<= +24 MB|%s\n",
                    label, peak.median, resident.median, met(peak.median <= 24));
}

// Later F3s against ENTER on the same database, the index built once.
void later_f3_figures() {
    const fs::path file = database(2000);
    struct Figures {
        double enter_us, f3_us;
    };
    const Figures f = bench::in_child_process([&] {
        FoodDatabase db(file);
        if (db.open_input() != FileResult::ok) throw std::runtime_error("cannot open " + file.string());
        MealState meal;
        run_lookup(db, meal, "a<F3>");
        const auto best_us = [&](const std::string& script) {
            double best = 1e18;
            for (int round = 0; round < 5; ++round) {
                constexpr int kTimes = 40;
                const Clock::time_point start = Clock::now();
                for (int i = 0; i < kTimes; ++i) run_lookup(db, meal, script);
                best = std::min(best, ms_since(start) * 1000 / kTimes);
            }
            return best;
        };
        Figures out{0, 0};
        for (const char* typed : {"cooked", "baked raw", "soup", "dry mix"}) {
            const double prompt = best_us(typed);
            out.enter_us += best_us(std::string(typed) + "<Enter>") - prompt;
            out.f3_us += best_us(std::string(typed) + "<F3>") - prompt;
        }
        return out;
    });
    const double ratio = f.f3_us / f.enter_us;
    std::printf("later F3 %.1f us vs ENTER %.1f us (four typed names, summed)\n", f.f3_us, f.enter_us);
    std::printf("RESULT word index: later F3 vs ENTER, 1,000,000 foods, 2,000 words|%.2fx (%.1f us vs %.1f us)|<= 1.5x|%s\n",
                ratio, f.f3_us, f.enter_us, met(ratio <= 1.5));
}

}  // namespace
}  // namespace nutrilog

int main() {
    try {
        nutrilog::first_f3_figures(2000, 3, "2,000 words");
        nutrilog::first_f3_figures(1'000'000, 6, "1,000,000 words");
        nutrilog::later_f3_figures();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_word_index: %s\n", e.what());
        return 1;
    }
}
