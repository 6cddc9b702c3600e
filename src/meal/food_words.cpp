// SPDX-License-Identifier: MIT
#include "meal/food_words.hpp"

#include "base/text.hpp"

namespace nutrilog {
namespace {

bool ends_with(std::string_view s, std::string_view tail) { return s.ends_with(tail); }

// Plurals that do not just add S or ES to their singular.
struct Irregular {
    std::string_view plural;
    std::string_view singular;
};
constexpr Irregular kIrregulars[] = {
    {"LEAVES", "LEAF"}, {"LOAVES", "LOAF"}, {"HALVES", "HALF"}, {"KNIVES", "KNIFE"}, {"GEESE", "GOOSE"},
};

}  // namespace

std::vector<std::string> food_words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (is_letter_or_digit(c)) {
            word += to_capital(c);
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

std::string word_key(std::string_view word) {
    std::string key;
    word_key_to(word, key);
    return key;
}

void word_key_to(std::string_view word, std::string& key) {
    key.assign(word);
    for (const Irregular& irregular : kIrregulars)
        if (key == irregular.plural) key = irregular.singular;

    // The plural ending: BERRIES -> BERRI, PEACHES -> PEACH, GRAPES -> GRAP,
    // BEANS -> BEAN; SS, US and IS end singulars (SWISS, HUMMUS, ANIS).
    if (key.size() >= 4 && ends_with(key, "IES")) {
        key.resize(key.size() - 3);
        key += 'I';
        return;
    }
    if (key.size() >= 4 && ends_with(key, "ES")) {
        key.resize(key.size() - 2);
    } else if (key.size() >= 3 && key.back() == 'S' && !ends_with(key, "SS") && !ends_with(key, "US") &&
               !ends_with(key, "IS")) {
        key.pop_back();
    }
    // The singular's last sound: COOKIE and COOKY -> COOKI, BERRY -> BERRI,
    // GRAPE -> GRAP (as GRAPES), QUICHE -> QUICH (as QUICHES).
    if (key.size() >= 3 && ends_with(key, "IE")) {
        key.pop_back();
    } else if (key.size() >= 3 && key.back() == 'E') {
        key.pop_back();
    } else if (key.size() >= 2 && key.back() == 'Y') {
        key.back() = 'I';
    }
}

std::uint8_t form_classes(std::string_view word) {
    struct Entry {
        std::string_view word;
        FormClass form;
    };
    // Whole words only: TOPS but not TOP (TOP ROUND), BAR but not BARLEY.
    static constexpr Entry kWords[] = {
        {"RAW", kFormRaw},          {"UNCOOKED", kFormRaw},        {"UNPREPARED", kFormRaw},
        {"DRY", kFormDry},          {"DRIED", kFormDry},           {"DEHYDRATED", kFormDry},
        {"POWDER", kFormDry},       {"POWDERED", kFormDry},        {"FLOUR", kFormDry},
        {"MIX", kFormUnmade},       {"MIXES", kFormUnmade},        {"CONCENTRATE", kFormUnmade},
        {"CONCENTRATED", kFormUnmade}, {"CONC", kFormUnmade},      {"CONDENSED", kFormUnmade},
        {"COND", kFormUnmade},      {"DOUGH", kFormUnmade},        {"UNDILUTED", kFormUnmade},
        {"SOUP", kFormContains},    {"SOUPS", kFormContains},      {"SAUCE", kFormContains},
        {"SPROUTS", kFormContains}, {"SPROUTED", kFormContains},   {"TOPS", kFormContains},
        {"BAR", kFormContains},     {"BARS", kFormContains},       {"CANDY", kFormContains},
        {"CANDIES", kFormContains}, {"CANDIED", kFormContains},
    };
    std::uint8_t forms = 0;
    for (const Entry& e : kWords)
        if (e.word == word) forms |= e.form;
    return forms;
}

bool word_begins(std::string_view typed, std::string_view name_word) {
    return name_word.starts_with(typed) || word_key(typed) == word_key(name_word);
}

bool word_matches(std::string_view typed, std::string_view name_word) {
    if (word_begins(typed, name_word)) return true;
    const std::string typed_key = word_key(typed);
    return typed_key.size() >= kShortestTailKey && word_key(name_word).ends_with(typed_key);
}

}  // namespace nutrilog
