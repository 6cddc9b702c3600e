// SPDX-License-Identifier: MIT
#pragma once

namespace nutrilog {

// How much of a bar of `cells` cells, each split in `parts`, stands for
// `value` when `full_scale` fills the whole bar: a count of parts, rounded
// half up, never more than the bar and never below 0.
long bar_parts(long value, long full_scale, int cells, int parts);

}  // namespace nutrilog
