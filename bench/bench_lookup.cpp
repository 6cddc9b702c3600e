// The cost of one food lookup (positioning on a typed name and reading its
// page, as the lookup does) on databases of 1,000 and of 100,000 foods. A
// binary search keeps the ratio near 1; a scan would make it about 100.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/food_database.hpp"
#include "mkdb/food_db_builder.hpp"

namespace {

using nutrilog::FoodDatabase;
using nutrilog::StartRelation;

std::string food_name(int i) { return "FOOD " + std::to_string(1000000 + i); }

class Database {
public:
    explicit Database(int foods) : foods_(foods) {
        std::string pattern = (std::filesystem::temp_directory_path() / "nutrilog-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        std::vector<nutrilog::Food> list;
        for (int i = 0; i < foods; ++i) list.push_back({food_name(i), i % 10000, 0});
        std::string image = nutrilog::database_bytes(nutrilog::block_foods(list).records);
        std::ofstream(path(), std::ios::binary).write(image.data(), static_cast<std::streamsize>(image.size()));
    }
    ~Database() { std::filesystem::remove_all(dir_); }
    std::filesystem::path path() const { return dir_ / "CALORIE.DAT"; }
    int foods() const { return foods_; }

private:
    int foods_;
    std::filesystem::path dir_;
};

// Nanoseconds per lookup, the best of several rounds.
double lookup_ns(const Database& file) {
    FoodDatabase db(file.path());
    if (!db.open_input().ok()) throw std::runtime_error("open failed");
    std::vector<std::string> names;
    for (int i = 0; i < 4096; ++i) names.push_back(food_name((i * 7919) % file.foods()));
    double best = 1e18;
    for (int round = 0; round < 7; ++round) {
        auto start = std::chrono::steady_clock::now();
        constexpr int kLookups = 200000;
        for (int i = 0; i < kLookups; ++i) {
            db.start(StartRelation::not_less, names[static_cast<size_t>(i) & 4095]);
            db.read_next();
            if (db.read_previous().category() == '1') db.read_next();
        }
        double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                    kLookups;
        best = std::min(best, ns);
    }
    return best;
}

double open_ms(const Database& file) {
    double best = 1e18;
    for (int round = 0; round < 5; ++round) {
        FoodDatabase db(file.path());
        auto start = std::chrono::steady_clock::now();
        if (!db.open_input().ok()) throw std::runtime_error("open failed");
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main() {
    Database small(1000);
    Database large(100000);
    double small_ns = lookup_ns(small);
    double large_ns = lookup_ns(large);
    double ratio = large_ns / small_ns;
    std::printf("lookup on 1,000 foods:   %8.1f ns\n", small_ns);
    std::printf("lookup on 100,000 foods: %8.1f ns\n", large_ns);
    std::printf("open 100,000 foods:      %8.2f ms\n", open_ms(large));
    std::printf("RESULT lookup: 100,000 vs 1,000 foods|%.2fx (%.0f ns vs %.0f ns)|<= 3.0x|%s\n", ratio, large_ns,
                small_ns, ratio <= 3.0 ? "yes" : "no");
    return 0;
}
