// SPDX-License-Identifier: MIT
// nutrilog-mkdb on a CSV of 1,000,000 foods (a branded-food list's size),
// against `LC_ALL=C sort` of the same file: the wall time of the whole
// build (read, check, sort, write with fsync) and its peak memory against
// the size of the CSV. The two programs take turns, so that a busy machine
// slows both alike; the figures are medians.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kFoods = 1000000;
constexpr int kRuns = 9;
constexpr double kTimeTarget = 2.0;    // times the sort
constexpr double kMemoryTarget = 3.0;  // times the CSV

// A small generator of its own, so that the data are the same everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

private:
    std::uint64_t state_;
};

// Names as a branded-food list has them: two to four words of a vocabulary
// of 2,000, a comma now and then (so the field is quoted), some in small
// letters, each made unique by a short code at its end; in no order.
void write_csv(const fs::path& file) {
    Random random(20261225);
    std::vector<std::string> words;
    const std::string consonants = "BCDFGHKLMNPRSTVWZ";
    const std::string vowels = "AEIOU";
    while (words.size() < 2000) {
        std::string word;
        const std::size_t syllables = 2 + random.below(3);
        for (std::size_t i = 0; i < syllables; ++i) {
            word += consonants[random.below(consonants.size())];
            word += vowels[random.below(vowels.size())];
        }
        words.push_back(word);
    }
    std::string text = "name,calories\n";
    for (int i = 0; i < kFoods; ++i) {
        std::string name;
        const std::size_t count = 2 + random.below(3);
        for (std::size_t w = 0; w < count && name.size() < 18; ++w) {
            if (w > 0) name += w == 2 && random.below(4) == 0 ? ", " : " ";
            name += words[random.below(words.size())];
        }
        name.resize(std::min<std::size_t>(name.size(), 24));
        while (name.back() == ' ' || name.back() == ',') name.pop_back();
        name += ' ';
        for (int code = i; code > 0 || name.back() == ' '; code /= 36) name += "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[code % 36];
        if (random.below(4) == 0)
            for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        const bool quote = name.find(',') != std::string::npos;
        text += quote ? "\"" + name + "\"" : name;
        text += ',' + std::to_string(random.below(1000)) + '\n';
    }
    std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

struct Run {
    double ms = 0;
    double peak_mb = 0;
};

// Runs argv (found on PATH) with its output thrown away; its wall time
// and peak memory.
Run run(const std::vector<std::string>& argv) {
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
        setenv("LC_ALL", "C", 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(argv[0] + " failed");
    return {ms, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    char text[64];
    std::snprintf(text, sizeof text, "%.0f-%.0f", v.front(), v.back());
    return text;
}

int bench(const fs::path& build) {
    const fs::path mkdb = build / "nutrilog-mkdb";
    if (!fs::exists(mkdb)) {
        std::fprintf(stderr, "bench_mkdb: needs %s\n", mkdb.c_str());
        return 1;
    }
    // The CSV takes a while to make: it is kept in the build directory.
    const fs::path data = build / "bench-data";
    fs::create_directories(data);
    const fs::path csv = data / "mkdb-1m.csv";
    if (!fs::exists(csv)) {
        write_csv(data / "mkdb-1m.csv.new");
        fs::rename(data / "mkdb-1m.csv.new", csv);
    }
    const double csv_mb = static_cast<double>(fs::file_size(csv)) / (1024.0 * 1024.0);
    const fs::path sorted = data / "mkdb-1m.sorted";
    const fs::path database = data / "MKDB-1M.DAT";

    std::vector<double> sort_ms, mkdb_ms, sort_mb, mkdb_mb;
    for (int i = 0; i < kRuns; ++i) {
        const Run sort = run({"sort", csv.string(), "-o", sorted.string()});
        const Run build_run = run({mkdb.string(), csv.string(), database.string()});
        sort_ms.push_back(sort.ms);
        sort_mb.push_back(sort.peak_mb);
        mkdb_ms.push_back(build_run.ms);
        mkdb_mb.push_back(build_run.peak_mb);
    }
    fs::remove(sorted);
    fs::remove(database);

    const double ratio = median(mkdb_ms) / median(sort_ms);
    std::printf("nutrilog-mkdb, %d-row CSV (%.1f MB): %.0f ms (spread %s), LC_ALL=C sort %.0f ms (spread %s)\n", kFoods,
                csv_mb, median(mkdb_ms), spread(mkdb_ms).c_str(), median(sort_ms), spread(sort_ms).c_str());
    std::printf("RESULT mkdb: 1,000,000-row CSV vs LC_ALL=C sort|%.2fx (%.0f vs %.0f ms)|<= %.1fx|%s\n", ratio,
                median(mkdb_ms), median(sort_ms), kTimeTarget, ratio <= kTimeTarget ? "yes" : "no");
    const double memory = median(mkdb_mb) / csv_mb;
    std::printf("nutrilog-mkdb peak memory %.1f MB (spread %s), the CSV %.1f MB; sort %.1f MB\n", median(mkdb_mb),
                spread(mkdb_mb).c_str(), csv_mb, median(sort_mb));
    std::printf("RESULT mkdb: peak memory, 1,000,000-row CSV|%.2fx the CSV (%.1f of %.1f MB)|<= %.1fx|%s\n", memory,
                median(mkdb_mb), csv_mb, kMemoryTarget, memory <= kMemoryTarget ? "yes" : "no");
    return 0;
}

}  // namespace

int main() {
    try {
        return bench(std::filesystem::canonical("/proc/self/exe").parent_path());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_mkdb: %s\n", e.what());
        return 1;
    }
}
