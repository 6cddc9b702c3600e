// SPDX-License-Identifier: MIT
#pragma once

#include "meal/meal_context.hpp"

namespace nutrilog {

// F2 on the meal screen: types a new item in by hand. A blank name adds
// nothing; otherwise the item goes into the first free row (with 13 items it
// replaces item 13). Returns to the meal screen.
void add_item_by_hand(MealContext& ctx);

// F5 on the meal screen: points at an item with the arrow keys (ESC gives up,
// ENTER chooses), then edits it on the manual-entry screen, where F10 writes it
// back and F5 deletes it. Returns to the meal screen.
void edit_item(MealContext& ctx);

}  // namespace nutrilog
