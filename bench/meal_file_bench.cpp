#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/meal_file.hpp"

namespace {

using nutrilog::MealFile;

constexpr std::size_t kFileBytes = 100u * 1024 * 1024;

long peak_rss_kb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A meal file of about 100 MB made of saved meals.
void write_big_meal_file(const std::filesystem::path& file) {
    std::vector<nutrilog::MealLine> items = {
        {"APPLE                           ", 400, 80}, {"CHEESE PIZZA                    ", 1250, 1125}};
    std::string block;
    for (const std::string& record : nutrilog::saved_meal_records(items, 1205, {1991, 3, 14, 12, 5})) {
        std::string line = record;
        line.erase(line.find_last_not_of(' ') + 1);
        block += line + "\r\n";
    }
    std::ofstream out(file, std::ios::binary);
    std::string chunk;
    while (chunk.size() < (1u << 20)) chunk += block;
    for (std::size_t written = 0; written < kFileBytes; written += chunk.size()) out << chunk;
}

// Opening costs the same whatever the file's size.
void open_meal_file(benchmark::State& state, const std::filesystem::path& file) {
    for (auto _ : state) {
        MealFile meal_file(file);
        benchmark::DoNotOptimize(meal_file.open_input());
        benchmark::DoNotOptimize(meal_file.read_next());
        meal_file.close();
    }
}

// Reading the whole file; the peak memory does not grow with it.
void read_whole_meal_file(benchmark::State& state, const std::filesystem::path& file) {
    long before = peak_rss_kb();
    std::size_t lines = 0;
    for (auto _ : state) {
        MealFile meal_file(file);
        meal_file.open_input();
        while (meal_file.read_next().ok()) ++lines;
        meal_file.close();
    }
    auto file_bytes = static_cast<int64_t>(std::filesystem::file_size(file));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * file_bytes);
    state.counters["lines"] = static_cast<double>(lines) / static_cast<double>(state.iterations());
    state.counters["peak_rss_growth_kb"] = static_cast<double>(peak_rss_kb() - before);
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir_pattern = (std::filesystem::temp_directory_path() / "nutrilog-bench-XXXXXX").string();
    if (mkdtemp(dir_pattern.data()) == nullptr) return 1;
    std::filesystem::path dir = dir_pattern;
    std::filesystem::path file = dir / "MEALS.TXT";
    write_big_meal_file(file);

    benchmark::RegisterBenchmark("MealFile/open_100MB", open_meal_file, file);
    benchmark::RegisterBenchmark("MealFile/read_100MB", read_whole_meal_file, file)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(dir);
    return 0;
}
