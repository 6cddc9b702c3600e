// SPDX-License-Identifier: MIT
#include "meal/food_word_index.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "files/food_database.hpp"
#include "meal/food_words.hpp"
#include "meal/word_filter.hpp"
#include "mkdb/food_db_builder.hpp"
#include "support/food_fixture.hpp"

namespace nutrilog {
namespace {

std::string trimmed(std::string_view name) {
    const size_t end = name.find_last_not_of(' ');
    return std::string(name.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

std::vector<FoodRecord> records_of(const std::vector<std::string>& names) {
    std::vector<Food> foods;
    for (const std::string& name : names) foods.push_back({name, 10});
    return block_foods(foods).records;
}

std::vector<std::string> names_found(const FoodWordIndex& index, std::string_view typed) {
    std::vector<std::string> names;
    for (std::uint32_t n : index.search(typed).foods) names.push_back(index.food(n).name);
    return names;
}

using Names = std::vector<std::string>;

const Names kFoods = {
    "POTATO, BAKED",
    "POTATO",
    "POTATOES, MASHED",
    "BAKED BEANS",
    "SWEET POTATO, BAKED, WITH SKIN",
    "STRAWBERRIES",
    "STRAWBERRY JAM",
    "BERRY BERRY KIX",
    "BLUEBERRY MUFFIN",
    "TOMATO",
    "TOMATOES, CANNED, STEWED",
    "CHEESE, CHEDDAR",
    "CHEDDAR CHEESE SOUP",
    "CHICKEN BREAST, ROASTED",
    "BREAST OF TURKEY",
    "CHICKEN",
    "LENTILS, BOILED",
    "LENTILS, DRY",
    "LENTIL SPROUTS",
    "LENTIL SOUP",
    "ROASTING CHICKEN, RAW",
    "ROASTING CHICKEN, ROASTED",
    "CHICKEN, ROASTED",
    "CHICKEN, RAW",
    "CLOUDBERRIES, RAW",
    "MUFFIN, BLUEBERRY",
    "BLUEBERRY MUFFIN TOPS",
    "MILK CHOCOLATE, ALMONDS",
    "ALMOND MILK",
    "COCOA MIX, POWDER",
    "COCOA",
    "HAMBURGER",
    "HAM, SLICED",
};

// The rules of the ranking, each shown by foods that only it tells apart.
TEST(FoodWordIndex, Ranking) {
    const FoodWordIndex index = FoodWordIndex::from_records(records_of(kFoods));
    struct Case {
        const char* typed;
        Names found;
    };
    const Case cases[] = {
        // Raw, dry and unmade forms, and the soups and sprouts holding a food,
        // after the food as it is eaten; unless the typed words name them.
        {"lentils", {"LENTILS, BOILED", "LENTILS, DRY", "LENTIL SOUP", "LENTIL SPROUTS"}},
        {"lentil soup", {"LENTIL SOUP"}},
        {"lentils dry", {"LENTILS, DRY"}},
        {"cocoa", {"COCOA", "COCOA MIX, POWDER"}},
        // RAW only counts where the head of the name has other forms.
        {"chicken raw", {"CHICKEN, RAW", "ROASTING CHICKEN, RAW"}},
        {"roast chicken",
         {"CHICKEN, ROASTED", "ROASTING CHICKEN, ROASTED", "CHICKEN BREAST, ROASTED", "ROASTING CHICKEN, RAW"}},
        {"cloudberries", {"CLOUDBERRIES, RAW"}},
        // The head: typed words only, whole words before beginnings.
        {"muffin", {"MUFFIN, BLUEBERRY", "BLUEBERRY MUFFIN", "BLUEBERRY MUFFIN TOPS"}},
        {"ham", {"HAM, SLICED", "HAMBURGER"}},
        {"potato", {"POTATO", "POTATO, BAKED", "POTATOES, MASHED", "SWEET POTATO, BAKED, WITH SKIN"}},
        {"cheddar", {"CHEESE, CHEDDAR", "CHEDDAR CHEESE SOUP"}},
        // The typed words in the order typed.
        {"almond milk", {"ALMOND MILK", "MILK CHOCOLATE, ALMONDS"}},
        {"blueberry muffin", {"BLUEBERRY MUFFIN", "MUFFIN, BLUEBERRY", "BLUEBERRY MUFFIN TOPS"}},
        {"muffin blueberry", {"MUFFIN, BLUEBERRY", "BLUEBERRY MUFFIN", "BLUEBERRY MUFFIN TOPS"}},
        // The first word found by the first typed word, fewer words, sort order.
        {"breast", {"BREAST OF TURKEY", "CHICKEN BREAST, ROASTED"}},
        {"baked potato", {"POTATO, BAKED", "SWEET POTATO, BAKED, WITH SKIN"}},
        {"potato baked", {"POTATO, BAKED", "SWEET POTATO, BAKED, WITH SKIN"}},
    };
    for (const Case& c : cases) EXPECT_EQ(names_found(index, c.typed), c.found) << c.typed;
}

TEST(FoodWordIndex, PluralsAndCompoundEnds) {
    const FoodWordIndex index = FoodWordIndex::from_records(records_of(kFoods));
    EXPECT_EQ(names_found(index, "tomatoes"), (Names{"TOMATO", "TOMATOES, CANNED, STEWED"}));
    EXPECT_EQ(names_found(index, "berry"),
              (Names{"BERRY BERRY KIX", "STRAWBERRIES", "BLUEBERRY MUFFIN", "CLOUDBERRIES, RAW", "MUFFIN, BLUEBERRY",
                     "STRAWBERRY JAM", "BLUEBERRY MUFFIN TOPS"}));
    EXPECT_EQ(names_found(index, "strawberry"), (Names{"STRAWBERRIES", "STRAWBERRY JAM"}));
    EXPECT_EQ(names_found(index, "bean"), (Names{"BAKED BEANS"}));
}

TEST(FoodWordIndex, FoodsHoldingTheMostWordsWhenNoneHoldsAll) {
    const FoodWordIndex index = FoodWordIndex::from_records(records_of(kFoods));
    struct Case {
        const char* typed;
        Names found, held, left_out;
    };
    const Case cases[] = {
        {"cheddar salad", {"CHEESE, CHEDDAR", "CHEDDAR CHEESE SOUP"}, {"CHEDDAR"}, {"SALAD"}},
        // As many words each: the later typed words decide.
        {"lentil jam", {"STRAWBERRY JAM"}, {"JAM"}, {"LENTIL"}},
        {"jam lentil", {"LENTILS, BOILED", "LENTILS, DRY", "LENTIL SOUP", "LENTIL SPROUTS"}, {"LENTIL"}, {"JAM"}},
        {"roast chicken jam",
         {"CHICKEN, ROASTED", "ROASTING CHICKEN, ROASTED", "CHICKEN BREAST, ROASTED", "ROASTING CHICKEN, RAW"},
         {"ROAST", "CHICKEN"},
         {"JAM"}},
        {"salad", {}, {}, {}},
        {"qq zz", {}, {}, {}},
        {" , - ", {}, {}, {}},
        {"", {}, {}, {}},
    };
    for (const Case& c : cases) {
        const WordSearch found = index.search(c.typed);
        EXPECT_EQ(names_found(index, c.typed), c.found) << c.typed;
        EXPECT_EQ(found.held, c.held) << c.typed;
        EXPECT_EQ(found.left_out, c.left_out) << c.typed;
    }
    // A search leaves nothing behind for the next.
    EXPECT_EQ(names_found(index, "cheddar"), (Names{"CHEESE, CHEDDAR", "CHEDDAR CHEESE SOUP"}));
    EXPECT_EQ(index.food_count(), kFoods.size());
}

// The index finds exactly what trying every food with word_matches finds, in
// the same order, on the bundled database.
TEST(FoodWordIndex, AgreesWithTryingEveryFood) {
    FoodDatabase db(std::filesystem::path(NUTRILOG_BINARY_DIR) / "CALORIE.DAT");
    ASSERT_TRUE(db.open_input() == FileResult::ok) << db.fault();
    std::vector<FoodRecord> records;
    ASSERT_EQ(db.for_each_record([&](const FoodRecord& r) { records.push_back(r); }), FileResult::ok);
    std::optional<FoodWordIndex> index = FoodWordIndex::build(db);
    ASSERT_TRUE(index.has_value());

    struct Entry {
        std::string name;
        std::vector<std::string> words;
    };
    std::vector<Entry> all;
    for (const FoodRecord& r : records)
        for (int n = 1; n <= kFoodEntriesPerRecord; ++n)
            if (!r.entry_is_empty(n)) all.push_back({std::string(r.name(n)), food_words(r.name(n))});
    ASSERT_EQ(index->food_count(), all.size());

    // The ranking tried food by food, from the words of the names.
    std::map<std::string, int> heads;
    std::set<std::string> vocabulary;
    const auto head_of = [](const std::string& name) { return trimmed(name.substr(0, name.find(','))); };
    for (const Entry& e : all) {
        ++heads[head_of(e.name)];
        vocabulary.insert(e.words.begin(), e.words.end());
    }
    const auto tried = [&](std::string_view typed) {
        const std::vector<std::string> typed_words = food_words(typed);
        const auto whole = [](const std::string& t, const std::string& w) { return t == w || word_key(t) == word_key(w); };
        std::uint8_t typed_forms = 0;
        for (const std::string& w : vocabulary)
            for (const std::string& t : typed_words)
                if (word_begins(t, w)) typed_forms |= form_classes(w);
        std::vector<std::tuple<int, int, int, int, size_t, std::string>> found;
        for (const Entry& e : all) {
            const bool every = std::all_of(typed_words.begin(), typed_words.end(), [&](const std::string& t) {
                return std::any_of(e.words.begin(), e.words.end(), [&](const std::string& w) { return word_matches(t, w); });
            });
            if (!every || typed_words.empty()) continue;
            std::uint8_t forms = 0;
            for (const std::string& w : e.words) forms |= form_classes(w);
            if (heads[head_of(e.name)] == 1) forms &= static_cast<std::uint8_t>(~kFormRaw);
            const int form_count = std::min(3, std::popcount(static_cast<unsigned>(forms & ~typed_forms)));
            const std::vector<std::string> head_words = food_words(head_of(e.name));
            int head = head_words.empty() ? 2 : 0;
            for (const std::string& w : head_words) {
                const auto any = [&](auto test) {
                    return std::any_of(typed_words.begin(), typed_words.end(), [&](const std::string& t) { return test(t, w); });
                };
                head = std::max(head, any(word_begins) ? (any(whole) ? 0 : 1) : 2);
            }
            std::vector<size_t> first_at;
            for (const std::string& t : typed_words)
                first_at.push_back(static_cast<size_t>(std::find_if(e.words.begin(), e.words.end(), [&](const std::string& w) {
                                                           return word_matches(t, w);
                                                       }) - e.words.begin()));
            const int order = std::is_sorted(first_at.begin(), first_at.end()) ? 0 : 1;
            found.emplace_back(form_count, head, order, word_begins(typed_words[0], e.words[0]) ? 0 : 1, e.words.size(),
                               e.name);
        }
        std::sort(found.begin(), found.end());
        Names names;
        for (const auto& f : found) names.push_back(trimmed(std::get<5>(f)));
        return names;
    };

    std::vector<std::string> queries = {"berry", "cheese cheddar", "chicken breast", "tomatoes", "nuts", "ice cream",
                                        "s", "pie", "fries", "beans baked", "100", "c a", "juices apple", "q"};
    // And the starts of words of the data, one and two at a time.
    for (size_t i = 0; i < all.size(); i += 397) {
        const std::vector<std::string>& w = all[i].words;
        queries.push_back(w[0].substr(0, 1 + i % w[0].size()));
        if (w.size() > 1) queries.push_back(w.back() + " " + w[0].substr(0, 2));
    }
    for (const std::string& q : queries) {
        const Names expected = tried(q);
        if (expected.empty())
            EXPECT_FALSE(index->search(q).left_out.empty()) << q;
        else
            EXPECT_EQ(names_found(*index, q), expected) << q;
    }

    // An index of only the foods that the typed words can find, the other
    // words filed as stand-ins, ranks as the whole one: filtered for one
    // search's words, and for all of them at once.
    std::string every_word;
    for (const std::string& q : queries) every_word += q + ' ';
    const WordFilter all_filter(food_words(every_word));
    const FoodWordIndex all_filtered = FoodWordIndex::from_records(records, &all_filter);
    EXPECT_LT(all_filtered.food_count(), index->food_count());
    for (const std::string& q : queries) {
        const WordFilter filter(food_words(q));
        const std::optional<FoodWordIndex> filtered = FoodWordIndex::build(db, filter);
        ASSERT_TRUE(filtered.has_value());
        const WordSearch whole = index->search(q);
        for (const FoodWordIndex* part : {&*filtered, &all_filtered}) {
            EXPECT_EQ(names_found(*part, q), names_found(*index, q)) << q;
            EXPECT_EQ(part->search(q).left_out, whole.left_out) << q;
        }
    }
}

// Records whose entries are out of their names' order, or have blank
// entries between foods, are filed as the same foods in their sort order: a
// search finds the same names, read back from the file, as over records
// blocked in order.
TEST(FoodWordIndex, EntriesOutOfOrderOrWithGapsFindTheSameFoods) {
    const auto blank_record = [] {
        FoodRecord record;
        for (int n = 1; n <= kFoodEntriesPerRecord; ++n) record.set_entry(n, "", 0);
        return record;
    };
    const FoodWordIndex blocked = FoodWordIndex::from_records(records_of(kFoods));
    // The foods in reverse order after the first (which is the key), two to a
    // record with a blank entry between them.
    Names sorted = kFoods;
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return compare_food_names(a, b) < 0;
    });
    std::vector<FoodRecord> shuffled, gapped;
    for (std::size_t first = 0; first < sorted.size(); first += kFoodEntriesPerRecord) {
        FoodRecord record = blank_record();
        const std::size_t end = std::min(sorted.size(), first + kFoodEntriesPerRecord);
        record.set_entry(1, sorted[first], 10);
        for (std::size_t i = first + 1; i < end; ++i) record.set_entry(static_cast<int>(end - i + 1), sorted[i], 10);
        record.set_key(record.name(1));
        shuffled.push_back(record);
    }
    for (std::size_t first = 0; first < sorted.size(); first += 2) {
        FoodRecord record = blank_record();
        record.set_entry(1, sorted[first], 10);
        if (first + 1 < sorted.size()) record.set_entry(3, sorted[first + 1], 10);
        record.set_key(record.name(1));
        gapped.push_back(record);
    }
    food_fixture::TempDir dir;
    for (const std::vector<FoodRecord>* records : {&shuffled, &gapped}) {
        const std::string bytes = database_bytes(*records);
        ASSERT_EQ(find_database_fault(bytes), std::nullopt);
        const auto path = dir.path() / "CALORIE.DAT";
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        FoodDatabase db(path);
        ASSERT_EQ(db.open_input(), FileResult::ok);
        const std::optional<FoodWordIndex> from_file = FoodWordIndex::build(db);
        ASSERT_TRUE(from_file.has_value());
        const FoodWordIndex in_memory = FoodWordIndex::from_records(*records);
        ASSERT_EQ(from_file->food_count(), kFoods.size());
        for (const char* typed : {"potato", "berry", "chicken raw", "roast chicken", "cheddar salad", "muffin"}) {
            EXPECT_EQ(names_found(*from_file, typed), names_found(blocked, typed)) << typed;
            EXPECT_EQ(names_found(in_memory, typed), names_found(blocked, typed)) << typed;
        }
    }
}

TEST(FoodWordIndex, BuildingLeavesTheDatabasePositionAlone) {
    food_fixture::TempDir dir;
    FoodDatabase db(food_fixture::write_database(dir.path()));
    ASSERT_TRUE(db.open_input() == FileResult::ok);
    db.start(StartRelation::not_less, food_fixture::kSecondKey);
    ASSERT_EQ(db.read_next(), FileResult::ok);
    const FoodRecord before = db.record();
    ASSERT_TRUE(FoodWordIndex::build(db).has_value());
    EXPECT_EQ(db.record(), before);
    ASSERT_EQ(db.read_next(), FileResult::ok);
    EXPECT_EQ(db.record().key().substr(0, 6), "YOGURT");
}

}  // namespace
}  // namespace nutrilog
