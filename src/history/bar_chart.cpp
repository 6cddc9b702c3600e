// SPDX-License-Identifier: MIT
#include "history/bar_chart.hpp"

#include <algorithm>

namespace nutrilog {

long bar_parts(long value, long full_scale, int cells, int parts) {
    if (value <= 0 || full_scale <= 0 || cells <= 0 || parts <= 0) return 0;
    long whole = static_cast<long>(cells) * parts;
    // Calories stay far below the range where value * whole could overflow.
    long scaled = (2 * value * whole + full_scale) / (2 * full_scale);
    return std::clamp(scaled, 0L, whole);
}

}  // namespace nutrilog
