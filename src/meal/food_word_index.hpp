// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/filled_array.hpp"
#include "files/food.hpp"
#include "files/food_record.hpp"
#include "meal/word_filter.hpp"

namespace nutrilog {

class FoodDatabase;

// What a search by words found: the foods, best first (numbers for
// FoodWordIndex::food), and which typed words they hold. When no food holds
// every typed word, the foods are those that hold the most of them, and
// `left_out` names the others.
struct WordSearch {
    std::vector<std::uint32_t> foods;
    std::vector<std::string> held;
    std::vector<std::string> left_out;
};

// Every food of a database filed under each of its words, for finding foods
// by any of their words (food_words, word_matches): a food matches when
// each typed word finds some word of its name, in any order. Built once by
// reading the whole database; a search then touches only the foods filed
// under the typed words.
//
// The foods found rank, best first, by:
//  1. the form classes (form_classes) of their words that no typed word
//     names: a food as it is eaten before its raw, dry or unmade forms and
//     before the soups, sauces and sweets that merely contain it;
//  2. the head of the name (its words before the first comma): each of its
//     words a typed word whole, then each the start of a typed word, then
//     the rest (LENTILS, BOILED before LENTIL SPROUTS, MUFFIN, BLUEBERRY
//     before TOASTER MUFFIN, BLUEBERRY);
//  3. the typed words standing in the name in the order typed;
//  4. the first word of the name found by the first typed word;
//  5. fewer words in the name, then the names' sort order.
class FoodWordIndex {
public:
    // Called every so often while an index is built, which takes seconds for
    // a million foods: a checkpoint may end the work by throwing.
    using Checkpoint = void (*)();

    // How the records are filed: in ranges, each on a thread of its own and
    // put together on those threads, for a large database (any), or always
    // or never so. The index is the same either way.
    enum class Reading { any, in_ranges, in_this_thread };
    static constexpr std::size_t kRecordsForRanges = 2048;
    static constexpr std::size_t kFewestRangeRecords = 32;
    static constexpr std::size_t kMostRanges = 16;

    // Reads every record of `foods` without moving its position or its
    // record area; nullopt when a read fails. `checkpoint` runs at least
    // every few milliseconds of the work, always in the calling thread. The
    // index keeps no names: food() reads them from `foods`, which must stay
    // open while the index lives.
    static std::optional<FoodWordIndex> build(const FoodDatabase& foods, Checkpoint checkpoint = nullptr,
                                              Reading reading = Reading::any);
    // The same for the foods that `filter` keeps only, for searches by the
    // filter's typed words (or some of them). A search ranks each food by
    // its own name and the typed words alone, so it finds in this index
    // exactly what it finds in the whole one. A word of a kept food that no
    // typed word finds is filed as one stand-in word for all such words of
    // the same form classes: it ranks as they do, and no search finds it.
    static std::optional<FoodWordIndex> build(const FoodDatabase& foods, const WordFilter& filter);
    // From records in memory (tests, benchmarks), all foods or those `filter`
    // keeps; the index keeps a copy of the records for food().
    static FoodWordIndex from_records(const std::vector<FoodRecord>& records, const WordFilter* filter = nullptr);

    // The foods holding the words of `typed`, ranked as above; when none
    // holds them all, those holding the most (the later typed words
    // deciding between as many), ranked as a search for those words. No
    // food when `typed` has no word or no typed word finds anything.
    WordSearch search(std::string_view typed) const;

    // The database food filed under `number`; a food without a name when
    // its record can no longer be read.
    Food food(std::uint32_t number) const;
    std::size_t food_count() const { return food_info_.size(); }

    // Whether `other` files the same foods under the same words, numbered
    // alike, and orders its words alike.
    bool same_filing(const FoodWordIndex& other) const;

    // Every word of a typed name of 32 characters takes part in the ranking.
    static constexpr std::size_t kMostTypedWords = 16;

private:
    class Builder;
    struct Accumulated;
    class Ranking;

    static std::optional<FoodWordIndex> build_from(const FoodDatabase& foods, Checkpoint checkpoint,
                                                   const WordFilter* filter, Reading reading);

    // What the ranking reads of a food, in 16 bits: how many words its name
    // has (each time it has one), how many different ones stand before its
    // first comma, and the form classes of its words.
    static constexpr unsigned kWordCountBits = 5, kHeadShift = 5, kFormShift = 10;
    static unsigned word_count_of(std::uint16_t info) { return info & 31U; }
    static unsigned head_count_of(std::uint16_t info) { return (info >> kHeadShift) & 31U; }
    static std::uint8_t forms_of(std::uint16_t info) { return static_cast<std::uint8_t>((info >> kFormShift) & 15U); }

    std::string_view text_of(std::uint32_t word) const {
        return {word_chars_.data() + word_starts_[word], word_starts_[word + 1] - word_starts_[word]};
    }
    std::size_t postings_size(std::uint32_t word) const { return postings_starts_[word + 1] - postings_starts_[word]; }
    // Calls visit(food, place) for every food filed under `word`, ascending,
    // up to food `last`: `place` is where the word first stands among the
    // name's different words.
    template <typename Visit>
    void for_each_posting(std::uint32_t word, const Visit& visit, std::uint32_t last = 0xFFFFFFFF) const;

    // Marks in word_hits_ how typed word `i` finds each word, and returns
    // the words it finds, each once.
    std::vector<std::uint32_t> find_words(std::string_view typed, std::size_t i) const;
    WordSearch search_words(const std::vector<std::string>& typed_words) const;
    // The foods filed under every word list of `finds`, ranked.
    std::vector<std::uint32_t> foods_under_all(const std::vector<std::vector<std::uint32_t>>& finds) const;
    std::vector<std::uint32_t> foods_under_one() const;
    // The typed words (a bit each) that some food holds the most of.
    std::uint32_t most_held(const std::vector<std::vector<std::uint32_t>>& finds) const;

    // Where the names are: the database, or the records given.
    const FoodDatabase* database_ = nullptr;
    std::vector<FoodRecord> records_;
    // The entry of each food (record * 16 + entry - 1); empty when food n
    // is entry n, as in a database without gaps, filed whole.
    std::vector<std::uint32_t> entries_;
    FilledArray<std::uint16_t> food_info_;  // by food number: the names' sort order

    // The words, part by part (a word's part given by the hash of its text;
    // a filtered index keeps them in the order first met), each part in the
    // order first met: their texts back to back, their
    // form classes, and the foods filed under each, as differences from the
    // food before, shifted left by four for the word's place in the name, in
    // 7-bit groups (the high bit: more follows).
    FilledArray<char> word_chars_;
    FilledArray<std::uint32_t> word_starts_;
    FilledArray<std::uint8_t> word_forms_;
    FilledArray<std::uint32_t> postings_starts_;
    FilledArray<std::uint8_t> postings_;
    // The words a typed word may find, in three orders: by text (the words a
    // typed word begins), by key (singular and plural alike), and by key
    // read from its end (the last part of a compound), the last two sorted by
    // a number each: the key's hash, the key's last three letters.
    FilledArray<std::uint32_t> by_text_;
    FilledArray<std::uint32_t> by_key_;
    FilledArray<std::uint32_t> key_hashes_;  // of the keys of by_key_, ascending
    FilledArray<std::uint32_t> by_tail_;
    FilledArray<std::uint32_t> tails_;       // the last three letters of the keys of by_tail_, ascending

    // Scratch for a search, all clear between searches: how each typed word
    // finds a word (whole, beginning, any: one bit per typed word in each of
    // three lanes), the words hit, a set of foods as bits (a bit for each
    // food, and one for each 64 of those bits that are not all clear), the
    // place of each food found among them, what the postings gather of each
    // food, and the foods found with their rank buckets.
    mutable FilledArray<std::uint64_t> word_hits_;
    mutable std::vector<std::uint32_t> hit_words_;
    mutable std::vector<std::uint64_t> found_bits_;
    mutable std::vector<std::uint64_t> found_blocks_;
    mutable std::vector<std::uint32_t> slot_of_;   // by food: its place among the foods found
    mutable std::vector<std::uint32_t> gathered_;  // by food
    mutable std::vector<std::uint32_t> found_foods_;    // the foods found, in the order of their numbers
    mutable std::vector<std::uint16_t> found_buckets_;  // the rank bucket of each
    // The records food() read last, by record number modulo their count.
    static constexpr std::size_t kCachedRecords = 64;
    static constexpr std::size_t kNoRecord = static_cast<std::size_t>(-1);
    mutable std::vector<FoodRecord> cached_;
    mutable std::array<std::size_t, kCachedRecords> cached_records_{};
};

}  // namespace nutrilog
