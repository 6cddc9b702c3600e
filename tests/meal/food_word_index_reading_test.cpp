// SPDX-License-Identifier: MIT
// The word index filed in ranges of records on threads of their own, then put
// together, is the index filed in one thread: the same words numbered alike,
// the same postings and orders, so every search finds the same foods in the
// same order.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/food_database.hpp"
#include "meal/food_word_index.hpp"
#include "mkdb/food_db_builder.hpp"
#include "support/food_fixture.hpp"

namespace nutrilog {
namespace {

using Reading = FoodWordIndex::Reading;

std::vector<std::string> typed_in_search_table() {
    std::ifstream in(NUTRILOG_SOURCE_DIR "/data/derive/searches.tsv");
    std::vector<std::string> typed;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') typed.push_back(line.substr(0, line.find('\t')));
    return typed;
}

void expect_same_index(const FoodDatabase& db, const std::vector<std::string>& searches) {
    const std::optional<FoodWordIndex> one = FoodWordIndex::build(db, nullptr, Reading::in_this_thread);
    const std::optional<FoodWordIndex> two = FoodWordIndex::build(db, nullptr, Reading::in_ranges);
    ASSERT_TRUE(one.has_value());
    ASSERT_TRUE(two.has_value());
    EXPECT_TRUE(one->same_filing(*two));
    ASSERT_EQ(one->food_count(), two->food_count());
    for (const std::string& typed : searches) {
        const WordSearch a = one->search(typed), b = two->search(typed);
        EXPECT_EQ(a.foods, b.foods) << typed;
        EXPECT_EQ(a.held, b.held) << typed;
        EXPECT_EQ(a.left_out, b.left_out) << typed;
    }
}

// The bundled database, read in several pieces.
TEST(FoodWordIndexReading, BundledDatabaseGivesTheSameIndex) {
    FoodDatabase db(std::filesystem::path(NUTRILOG_BINARY_DIR) / "CALORIE.DAT");
    ASSERT_EQ(db.open_input(), FileResult::ok) << db.fault();
    ASSERT_GT(db.record_count(), 256U);
    std::vector<std::string> searches = typed_in_search_table();
    ASSERT_FALSE(searches.empty());
    for (const char* typed : {"potato", "chicken raw", "roast chicken", "cheddar salad", "muffin", "milk", "zzqx",
                              "berry", "cheese soup dry", "a b c"})
        searches.emplace_back(typed);
    expect_same_index(db, searches);
}

// Generated names: heads shared across many records, RAW foods, names of
// sixteen one-letter words, and a large vocabulary, so that the words first
// met in one piece are met again in later ones.
std::vector<Food> generated_foods() {
    std::mt19937 random(7);
    std::vector<std::string> vocabulary = {"RAW", "SOUP", "DRY", "MIX", "COOKED", "BAKED", "CHICKEN", "CHICKENS"};
    std::uniform_int_distribution<int> letter(0, 25), length(1, 8), words(1, 5), coin(0, 3);
    while (vocabulary.size() < 3000) {
        std::string w(static_cast<std::size_t>(length(random)), 'A');
        for (char& c : w) c = static_cast<char>('A' + letter(random));
        vocabulary.push_back(w);
    }
    std::uniform_int_distribution<std::size_t> pick(0, vocabulary.size() - 1), common(0, 40);
    std::set<std::string> names = {"A B C D E F G H I J K L M N O P", "P O N M L K J I H G F E D C B A"};
    while (names.size() < 40'000) {
        std::string name = vocabulary[common(random)];
        const int n = words(random);
        for (int k = 1; k < n; ++k) {
            const std::string& w = vocabulary[coin(random) == 0 ? common(random) : pick(random)];
            const std::string separator = k == 1 && coin(random) < 2 ? ", " : " ";
            if (name.size() + separator.size() + w.size() > kFoodNameWidth) break;
            name += separator + w;
        }
        names.insert(name);
    }
    std::vector<Food> foods;
    for (const std::string& name : names) foods.push_back({name, 10});
    return foods;
}

TEST(FoodWordIndexReading, GeneratedDatabaseGivesTheSameIndexInOrderOrNot) {
    const RecordSet blocked = block_foods(generated_foods());
    ASSERT_TRUE(blocked.problems.empty());
    const std::vector<FoodRecord>& in_order = blocked.records;
    std::vector<FoodRecord> swapped = in_order;
    // Two entries out of order late in the file: both readings sort the names first.
    FoodRecord& late = swapped[swapped.size() - 40];
    const std::string second(late.name(2)), third(late.name(3));
    late.set_entry(2, third, 10);
    late.set_entry(3, second, 10);
    const std::vector<std::string> searches = {"raw",     "chicken", "soup dry", "cooked chicken", "a b", "p",
                                               "ab",      "baked mix", "zz",     "chicken raw soup"};
    food_fixture::TempDir dir;
    for (const std::vector<FoodRecord>* records : {&in_order, static_cast<const std::vector<FoodRecord>*>(&swapped)}) {
        const auto path = dir.path() / "CALORIE.DAT";
        food_fixture::write_file(path, database_bytes(*records));
        FoodDatabase db(path);
        ASSERT_EQ(db.open_input(), FileResult::ok) << db.fault();
        ASSERT_GT(db.record_count(), 2000U);
        expect_same_index(db, searches);
    }
}

// Raw foods whose heads go on into the next record, or end with it, at every
// record's end: wherever the ranges' ends fall, a head shared across one keeps
// its RAW (another food shares it) and one that is not loses it, as filed in
// one thread.
TEST(FoodWordIndexReading, HeadsSharedAcrossTheEndOfARangeCountAsOne) {
    std::vector<Food> foods;
    const auto head = [](int r) {
        char text[8];
        std::snprintf(text, sizeof text, "Q%04d", r);
        return std::string(text);
    };
    constexpr int kRecords = 200;
    for (int r = 0; r < kRecords; ++r) {
        if (r > 0) foods.push_back({head(r - 1) + (r % 3 == 0 ? "X" : ", RAW, SALTED"), 10});
        for (int j = static_cast<int>(foods.size() % kFoodEntriesPerRecord); j < kFoodEntriesPerRecord - 1; ++j)
            foods.push_back({head(r) + " B" + std::to_string(10 + j), 10});
        foods.push_back({head(r) + ", RAW", 10});
    }
    const RecordSet blocked = block_foods(foods);
    ASSERT_TRUE(blocked.problems.empty());
    food_fixture::TempDir dir;
    const auto path = dir.path() / "CALORIE.DAT";
    food_fixture::write_file(path, database_bytes(blocked.records));
    FoodDatabase db(path);
    ASSERT_EQ(db.open_input(), FileResult::ok) << db.fault();
    ASSERT_EQ(db.record_count(), static_cast<std::size_t>(kRecords));
    expect_same_index(db, {"raw", "q0003", "q0002 raw", "salted"});
    // What the ranking made of them: the raw food of a head no other food
    // shares comes with the foods as they are eaten, before one whose head is shared.
    const std::optional<FoodWordIndex> index = FoodWordIndex::build(db, nullptr, Reading::in_ranges);
    ASSERT_TRUE(index.has_value());
    const WordSearch found = index->search("q0002");
    ASSERT_FALSE(found.foods.empty());
    EXPECT_EQ(index->food(found.foods.front()).name, "Q0002, RAW");
}

struct Stopped : std::runtime_error {
    Stopped() : std::runtime_error("stopped") {}
};
void stop() { throw Stopped(); }

// A checkpoint that ends the work ends it from the calling thread, the
// threads stopped and waited for; a record damaged after the open
// fails the build, which is then no index at all.
TEST(FoodWordIndexReading, StopsAndFailuresEndTheThreads) {
    const RecordSet blocked = block_foods(generated_foods());
    food_fixture::TempDir dir;
    const auto path = dir.path() / "CALORIE.DAT";
    food_fixture::write_file(path, database_bytes(blocked.records));
    FoodDatabase db(path);
    ASSERT_EQ(db.open_input(), FileResult::ok) << db.fault();
    EXPECT_THROW(FoodWordIndex::build(db, stop, Reading::in_ranges), Stopped);

    std::string bytes = database_bytes(blocked.records);
    bytes.replace(bytes.size() - 100 * kFoodRecordSize, kFoodRecordSize, kFoodRecordSize, '\xFF');
    {
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    for (const Reading reading : {Reading::in_this_thread, Reading::in_ranges})
        EXPECT_FALSE(FoodWordIndex::build(db, nullptr, reading).has_value());
}

}  // namespace
}  // namespace nutrilog
