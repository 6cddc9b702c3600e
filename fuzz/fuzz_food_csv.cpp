// SPDX-License-Identifier: MIT
// nutrilog-mkdb's reading of the food CSV: every food it takes is a valid
// name and calorie count from a real line, and its fact fields, read again
// from the text the reader rewrote its names in, give the same facts; a
// list without problems blocks
// into a database that the open check accepts; and the CSV written for any
// list of foods reads back as the same foods.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.hpp"
#include "files/food_csv.hpp"
#include "files/food_database.hpp"
#include "mkdb/food_db_builder.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

using namespace nutrilog;
using fuzz::check;

bool same_foods(const std::vector<FoodWithFacts>& a, const std::vector<FoodWithFacts>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].food != b[i].food || a[i].facts != b[i].facts) return false;
    }
    return true;
}

std::vector<FoodWithFacts> without_facts(const std::vector<Food>& foods) {
    std::vector<FoodWithFacts> out;
    for (const Food& food : foods) out.push_back({food, {}});
    return out;
}

std::vector<Food> plain(const std::vector<FoodWithFacts>& foods) {
    std::vector<Food> out;
    for (const FoodWithFacts& f : foods) out.push_back(f.food);
    return out;
}

void check_round_trip(const std::vector<FoodWithFacts>& foods, std::string_view what) {
    const FoodCsv again = parse_food_csv(format_food_csv(foods));
    check(again.problems.empty(), std::string(what) + ": the CSV written for the foods has problems");
    check(same_foods(again.foods, foods), std::string(what) + ": the CSV written for the foods reads back differently");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const FoodCsv list = parse_food_csv(text);

    std::size_t lines = 1;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    for (const FoodWithFacts& f : list.foods) {
        check(!food_name_problem(f.food.name), "a food was taken with a bad name");
        check(to_capitals(f.food.name) == f.food.name, "a food name was not turned into capitals");
        check(f.food.calories >= 0 && f.food.calories <= 9999, "a food was taken with calories out of range");
        check(f.line >= 2 && f.line <= lines, "a food names a line that is not a food line");
    }
    for (const Problem& problem : list.problems) {
        check(problem.line <= lines, "a problem names a line beyond the text");
        check(!problem.message.empty(), "a problem without a message");
    }
    check_round_trip(list.foods, "foods read");

    // The reader rewrites names where they stand; the facts are read again
    // from the text once it has been read to its end, when they are written.
    std::string in_place(text);
    FoodCsvReader reader(in_place);
    std::vector<std::string_view> fact_fields;
    while (reader.next()) {
        const FoodCsvLine& food = reader.food();
        const std::size_t n = fact_fields.size();
        check(n < list.foods.size() && food.name == list.foods[n].food.name && food.facts == list.foods[n].facts,
              "the reader in place read another food");
        fact_fields.push_back(food.fact_fields);
    }
    check(fact_fields.size() == list.foods.size(), "the reader in place read another number of foods");
    for (std::size_t i = 0; i < fact_fields.size(); ++i)
        check(reader.layout().facts_of(fact_fields[i]) == list.foods[i].facts, "the fact fields read again give other facts");
    if (!list.problems.empty()) return 0;

    const RecordSet set = block_foods(plain(list.foods));
    if (!set.problems.empty()) return 0;  // a name given twice, or no foods
    const std::string image = database_bytes(set.records);
    const std::optional<std::string> fault = find_database_fault(image);
    check(!fault, "the database blocked from a sound CSV fails the open check: " + fault.value_or(""));
    check(set.records.size() == (list.foods.size() + 15) / 16, "the foods did not block sixteen to a record");

    // The database holds exactly the foods, in key order, and dumps back to them.
    const std::vector<Food> stored = foods_of(set.records);
    check(stored.size() == list.foods.size(), "the database does not hold every food");
    for (std::size_t i = 1; i < stored.size(); ++i) {
        check(
            compare_food_keys(key_view(make_food_key(stored[i - 1].name)), key_view(make_food_key(stored[i].name))) < 0,
            "the stored foods are not in ascending key order");
    }
    check_round_trip(without_facts(stored), "foods stored");
    const RecordSet rebuilt = block_foods(plain(parse_food_csv(format_food_csv(without_facts(stored))).foods));
    check(rebuilt.problems.empty() && rebuilt.records == set.records,
          "the dumped CSV does not rebuild the same database");
    return 0;
}
