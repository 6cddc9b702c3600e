#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nutrilog {

// Helpers for the fixed-width character fields the program's records and
// screens are made of.

// `text` cut or padded with blanks to `width` characters.
std::string fit(std::string_view text, std::size_t width);

// True when `text` holds nothing but blanks (or nothing at all).
constexpr bool is_blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// `text` with the letters a to z turned into capitals; nothing else changes.
std::string to_capitals(std::string_view text);

// The control codes 0x00 to 0x1F and 0x7F: never written raw to a file, a
// printer or a field.
constexpr bool is_control(uint8_t c) { return c < 0x20 || c == 0x7F; }
constexpr bool is_control(char c) { return is_control(static_cast<uint8_t>(c)); }

}  // namespace nutrilog
