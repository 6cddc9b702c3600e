#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nutrilog {

// Helpers for the fixed-width character fields the program's records and
// screens are made of.

// `text` cut or padded with blanks to `width` characters.
std::string fit(std::string_view text, std::size_t width);

}  // namespace nutrilog
