#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/food_database.hpp"
#include "files/food_db_builder.hpp"

namespace {

constexpr int kFoods = 100000;

std::string food_name(int i) { return "FOOD " + std::to_string(1000000 + i); }

// A database of 100,000 foods (6,250 records, 3.8 MB) in a temporary directory.
class LargeDatabase {
public:
    LargeDatabase() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nutrilog-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        std::vector<nutrilog::Food> foods;
        for (int i = 0; i < kFoods; ++i) foods.push_back({food_name(i), i % 10000, 0});
        std::string image = nutrilog::database_bytes(nutrilog::block_foods(foods).records);
        std::ofstream(path(), std::ios::binary).write(image.data(), static_cast<std::streamsize>(image.size()));
    }
    ~LargeDatabase() { std::filesystem::remove_all(dir_); }
    std::filesystem::path path() const { return dir_ / "CALORIE.DAT"; }

private:
    std::filesystem::path dir_;
};

// Start-up: the whole file is read, checked and kept in memory.
void BM_OpenLargeFoodDatabase(benchmark::State& state) {
    LargeDatabase file;
    nutrilog::FoodDatabase db(file.path());
    for (auto _ : state) {
        if (!db.open_input().ok()) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(db.record_count());
        db.close();
    }
}
BENCHMARK(BM_OpenLargeFoodDatabase)->Unit(benchmark::kMillisecond);

// One positioning and read, as the food lookup does for a typed name.
void BM_StartAndRead(benchmark::State& state) {
    LargeDatabase file;
    nutrilog::FoodDatabase db(file.path());
    if (!db.open_input().ok()) state.SkipWithError("open failed");
    int i = 0;
    for (auto _ : state) {
        db.start(nutrilog::StartRelation::not_less, food_name((i++ * 7919) % kFoods));
        benchmark::DoNotOptimize(db.read_next());
    }
}
BENCHMARK(BM_StartAndRead);

}  // namespace

BENCHMARK_MAIN();
