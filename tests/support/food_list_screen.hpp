// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "console/screen.hpp"

namespace nutrilog::testing {

// Reading the food list (the prefix lookup's page or the foods found by
// words) back from the screen: rows 1 to 16 stand on lines 3 to 18.

// The names of the sixteen rows, without their blank fill.
std::vector<std::string> list_rows(const Screen& s);

// The row (1 to 16) that carries the bar, or 0 unless exactly one does and
// every other row has its normal colours.
int list_bar_row(const Screen& s);

}  // namespace nutrilog::testing
