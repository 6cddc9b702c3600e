// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/text_attr.hpp"

namespace nutrilog {

inline constexpr int kLines = 25;
inline constexpr int kColumns = 80;
inline constexpr int kCells = kLines * kColumns;

// One character cell of the PC text screen: a code page 437 byte and its
// attribute byte.
struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = kWhiteOnBlack.byte;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// The 25x80 model of the console. Everything the program shows is written here
// first; a Terminal presents it. Lines and columns count from 1; the screen
// offset of a cell is (line - 1) * 80 + column, so offsets run from 1 to 2000.
class Screen {
public:
    Screen() { clear(); }

    // All 2000 cells become blanks, white on black.
    void clear();
    // Writes `text` (code page 437 bytes) from (line, column) on, running on
    // across line ends and stopping after the last cell.
    void display_at(int line, int column, std::string_view text, TextAttr attr);
    // Gives `length` cells from screen offset `start_offset` (1-2000) the
    // attribute bytes of `attrs` from position `start_pos` (counted from 1);
    // the characters stay.
    void write_attributes(int start_offset, int length, std::string_view attrs, int start_pos = 1);

    Cell& at(int line, int column) { return cells_[index(line, column)]; }
    const Cell& at(int line, int column) const { return cells_[index(line, column)]; }
    Cell& at_offset(int offset) { return cells_[static_cast<size_t>(offset - 1)]; }
    const Cell& at_offset(int offset) const { return cells_[static_cast<size_t>(offset - 1)]; }

    // The raw bytes of `width` cells from (line, column), running on across
    // line ends; for tests and for the final dump.
    std::string text(int line, int column, int width) const;
    std::string line_text(int line) const { return text(line, 1, kColumns); }

    friend bool operator==(const Screen&, const Screen&) = default;

private:
    static size_t index(int line, int column) {
        return static_cast<size_t>((line - 1) * kColumns + (column - 1));
    }
    std::array<Cell, kCells> cells_{};
};

// The screen offset of (line, column).
constexpr int screen_offset(int line, int column) { return (line - 1) * kColumns + column; }

}  // namespace nutrilog
