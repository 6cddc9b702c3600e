#pragma once

#include <cstdint>

#include "meal/meal_context.hpp"

namespace nutrilog {

// The highlight bar of the item pointing: 53 cells, columns 14 to 66 of the
// item's line; item 1 starts at screen offset 334, each further item 80 later.
inline constexpr int kBarFirstOffset = 334;
inline constexpr int kBarWidth = 53;

// F2 on the meal screen: types a new item in by hand. A blank name adds
// nothing; otherwise the item goes into the first free row (with 13 items it
// replaces item 13). Returns to the meal screen.
void add_item_by_hand(MealContext& ctx);

// F5 on the meal screen: points at an item with the arrow keys (ESC gives up,
// ENTER chooses), then edits it on the manual-entry screen, where F10 writes it
// back and F5 deletes it. Returns to the meal screen.
void edit_item(MealContext& ctx);

// The manual-entry screen over the meal screen for the current food. Accepts
// until F10, or F5 while edit_mode is on; every other ending key shows the form
// again. Typed ounces above 99.99 or calories above 9,999 are refused with the
// bell and the field gets its previous value back. Puts the typed values into
// the current food, turns the name's letters a-z into capitals and returns the
// key number that ended it.
uint8_t run_manual_entry(MealContext& ctx);

}  // namespace nutrilog
