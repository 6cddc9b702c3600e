// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nutrilog {

// The words of a food name or of typed text: the runs of letters and digits,
// letters in capitals. Everything else (blanks, commas, hyphens, apostrophes,
// '%') only separates them, so MCDONALD'S holds MCDONALD and S.
std::vector<std::string> food_words(std::string_view text);

// A word with its plural ending and its last vowel sound made plain, so that
// the singular and the plural of a word share it: BERRY and BERRIES give
// BERRI, TOMATO and TOMATOES TOMATO, PEACH and PEACHES PEACH, COOKIE and
// COOKIES COOKI, LEAF and LEAVES LEAF. Not a dictionary form: only ever
// compared with other keys.
std::string word_key(std::string_view word);
// The same into `key`, whose room is used again: no allocation once it has
// held a key as long.
void word_key_to(std::string_view word, std::string& key);

// The shortest typed key that may also match the end of a longer word (the
// last part of a compound: BERRY in STRAWBERRIES, NUT in WALNUT).
inline constexpr std::size_t kShortestTailKey = 3;

// Whether the name word begins with the typed word, or both have the same key
// (singular and plural alike).
bool word_begins(std::string_view typed, std::string_view name_word);

// Whether the typed word finds the name word: word_begins, or the name word's
// key ends with the typed word's key of at least kShortestTailKey letters.
bool word_matches(std::string_view typed, std::string_view name_word);

// The classes of words that say a food is not in the form it is eaten in, or
// that it is another food that merely contains the typed one: the search by
// words ranks such names after the others, unless the typed words name the
// class themselves ("lentil soup", "raw carrot").
enum FormClass : std::uint8_t {
    kFormRaw = 1,        // RAW, UNCOOKED, UNPREPARED
    kFormDry = 2,        // DRY, DRIED, DEHYDRATED, POWDER, FLOUR
    kFormUnmade = 4,     // MIX, CONCENTRATE, CONDENSED, DOUGH
    kFormContains = 8,   // SOUP, SAUCE, SPROUTS, TOPS, BAR, CANDY
};

// The form classes of one name word (capitals), 0 for most words.
std::uint8_t form_classes(std::string_view word);

}  // namespace nutrilog
