// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace nutrilog {

inline constexpr int kChainCount = 10;
inline constexpr int kItemRows = 381;

inline constexpr int kChainNameWidth = 23;
inline constexpr int kChainCodeWidth = 5;
inline constexpr int kChainRowWidth = 29;

inline constexpr int kItemNameWidth = 26;
inline constexpr int kItemCaloriesWidth = 4;
inline constexpr int kItemRowWidth = 30;

// The ten restaurant chains of the fast-food guide, numbered 1 to 10 as the
// user types them. A row is the display name (23 characters, blank-filled),
// the 5-letter chain code and one blank; the code and its blank are the
// front of the food name a chosen item carries into the meal.
struct FastFoodChainTable {
    static std::string_view row(int number);
    static std::string_view display_name(int number);
    static std::string_view code(int number);
};

// The menu items of all chains in one table of 30-character rows, numbered
// 1 to 381. Each chain's items follow its header row ("01:" to "10:", then
// the chain's name); an item row is the name (26 characters) and its
// calories (4 ASCII digits); row 381 is the end row of 26 blanks and "0000".
// A "?" in a row stands for an apostrophe.
struct FastFoodItemTable {
    static std::string_view row(int number);
    // True when the row has the header's colon in its third character.
    static bool is_header(int number);
    // The chain number of a header row; 0 for any other row.
    static int header_chain(int number);
};

}  // namespace nutrilog
