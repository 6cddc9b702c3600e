#include "fields/weight_units.hpp"

namespace nutrilog {

std::int64_t grams_to_ounces(std::int64_t numerator, std::int64_t denominator) {
    // hundredths of an ounce = grams x 100 / 28.3495 = grams x 1,000,000 / 283495
    using Wide = __int128;
    Wide scaled = static_cast<Wide>(numerator) * 1'000'000;
    Wide divisor = static_cast<Wide>(denominator) * kOunceInTenThousandthsOfAGram;
    return static_cast<std::int64_t>((2 * scaled + divisor) / (2 * divisor));
}

}  // namespace nutrilog
