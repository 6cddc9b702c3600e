#pragma once

#include <cstdint>

namespace nutrilog {

// An ounce is 28.3495 grams: 283495 ten-thousandths of a gram.
inline constexpr std::int64_t kOunceInTenThousandthsOfAGram = 283495;

// A weight in grams given as the exact fraction `numerator` / `denominator`
// (both positive), in hundredths of an ounce rounded half up. Exact: the
// rounding happens once, at the end, so 1 1/2 slices of 28 g give 1.48 oz
// and not 1.5 x 0.99.
std::int64_t grams_to_ounces(std::int64_t numerator, std::int64_t denominator);

}  // namespace nutrilog
