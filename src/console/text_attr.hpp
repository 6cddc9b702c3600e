// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace nutrilog {

// A PC text attribute: blink x 0x80 + background x 0x10 + highlight x 0x08 +
// foreground. Colour numbers are the PC's: black 0, blue 1, green 2, cyan 3,
// red 4, magenta 5, brown 6, white 7.
struct TextAttr {
    uint8_t byte = 0x07;

    constexpr TextAttr() = default;
    constexpr TextAttr(uint8_t b) : byte(b) {}  // NOLINT: attribute bytes read naturally
    static constexpr TextAttr make(int fg, int bg, bool highlight, bool blink) {
        return TextAttr(static_cast<uint8_t>((blink ? 0x80 : 0) | ((bg & 7) << 4) | (highlight ? 0x08 : 0) | (fg & 7)));
    }

    constexpr int foreground() const { return byte & 0x07; }
    constexpr int background() const { return (byte >> 4) & 0x07; }
    constexpr bool highlight() const { return (byte & 0x08) != 0; }
    constexpr bool blink() const { return (byte & 0x80) != 0; }
    friend constexpr bool operator==(TextAttr, TextAttr) = default;
};

inline constexpr TextAttr kBrightWhiteOnBlue{0x1F};
inline constexpr TextAttr kYellowOnBlue{0x1E};
inline constexpr TextAttr kBrightWhiteOnRed{0x4F};
inline constexpr TextAttr kYellowOnRed{0x4E};
inline constexpr TextAttr kBrightWhiteOnGreen{0x2F};
inline constexpr TextAttr kYellowOnGreen{0x2E};
inline constexpr TextAttr kLightBlueOnGreen{0x29};
inline constexpr TextAttr kDarkGreyOnGreen{0x28};
inline constexpr TextAttr kWhiteOnGreen{0x27};
inline constexpr TextAttr kBrightWhiteOnMagenta{0x5F};
inline constexpr TextAttr kYellowOnMagenta{0x5E};
inline constexpr TextAttr kBrightWhiteOnBlack{0x0F};
inline constexpr TextAttr kYellowOnBlack{0x0E};
inline constexpr TextAttr kWhiteOnBlack{0x07};
inline constexpr TextAttr kBlinkingWhiteOnBlack{0x87};
inline constexpr TextAttr kBlinkingBrightWhiteOnBlack{0x8F};
inline constexpr TextAttr kBlinkingBrightWhiteOnMagenta{0xDF};
inline constexpr TextAttr kBlackOnBlack{0x00};
inline constexpr TextAttr kHighlightBar{0x70};

}  // namespace nutrilog
