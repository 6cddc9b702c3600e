#pragma once

#include <cstdint>

namespace nutrilog {

// Raw key codes as read_key gives them: ordinary keys are their character
// codes; an extended key is the byte 0 followed by its scan code.
namespace keycode {
inline constexpr uint8_t kExtended = 0x00;
inline constexpr uint8_t kBackspace = 0x08;
inline constexpr uint8_t kTab = 0x09;
inline constexpr uint8_t kEnter = 0x0D;
inline constexpr uint8_t kEsc = 0x1B;
}  // namespace keycode

namespace scancode {
inline constexpr uint8_t kF1 = 0x3B;  // F1..F10 are 0x3B..0x44
inline constexpr uint8_t kF10 = 0x44;
inline constexpr uint8_t kHome = 0x47;
inline constexpr uint8_t kUp = 0x48;
inline constexpr uint8_t kPgUp = 0x49;
inline constexpr uint8_t kLeft = 0x4B;
inline constexpr uint8_t kRight = 0x4D;
inline constexpr uint8_t kEnd = 0x4F;
inline constexpr uint8_t kDown = 0x50;
inline constexpr uint8_t kPgDn = 0x51;
inline constexpr uint8_t kIns = 0x52;
inline constexpr uint8_t kDel = 0x53;
inline constexpr uint8_t kF11 = 0x85;
inline constexpr uint8_t kF12 = 0x86;
constexpr uint8_t function_key(int n) { return static_cast<uint8_t>(kF1 + n - 1); }
}  // namespace scancode

// One key as a terminal delivers it.
struct KeyEvent {
    bool extended = false;
    uint8_t code = 0;  // character code, or scan code when extended
    friend constexpr bool operator==(KeyEvent, KeyEvent) = default;
};

constexpr KeyEvent ordinary_key(uint8_t c) { return {false, c}; }
constexpr KeyEvent extended_key(uint8_t scan) { return {true, scan}; }

// What an accept leaves: type '0' for ENTER, '1' for a function key; callers
// test only the key number.
struct KeyStatus {
    char type = '0';
    uint8_t number = 0x30;
    uint8_t extra = 0;
};

namespace keynum {
inline constexpr uint8_t kEsc = 0;
inline constexpr uint8_t kEnter = 0x30;
inline constexpr uint8_t kF1 = 1;
inline constexpr uint8_t kF2 = 2;
inline constexpr uint8_t kF3 = 3;
inline constexpr uint8_t kF4 = 4;
inline constexpr uint8_t kF5 = 5;
inline constexpr uint8_t kF6 = 6;
inline constexpr uint8_t kF7 = 7;
inline constexpr uint8_t kF8 = 8;
inline constexpr uint8_t kF9 = 9;
inline constexpr uint8_t kF10 = 10;
inline constexpr uint8_t kPgUp = 53;
inline constexpr uint8_t kPgDn = 54;
}  // namespace keynum

}  // namespace nutrilog
