// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace nutrilog {

// The two-character status every file operation returns; callers act on its
// first character: '0' success, '1' no further record in the direction of the
// read, '2' a start found nothing, others a failure.
struct FileStatus {
    char first = '0';
    char second = '0';

    constexpr FileStatus() = default;
    constexpr FileStatus(char a, char b) : first(a), second(b) {}
    static constexpr FileStatus of(std::string_view two) { return {two[0], two[1]}; }

    constexpr bool ok() const { return first == '0'; }
    constexpr char category() const { return first; }
    friend constexpr bool operator==(FileStatus, FileStatus) = default;
};

inline constexpr FileStatus kStatusOk{'0', '0'};
inline constexpr FileStatus kStatusNoNext{'1', '0'};
inline constexpr FileStatus kStatusNotFound{'2', '3'};
inline constexpr FileStatus kStatusNoPosition{'4', '6'};
inline constexpr FileStatus kStatusNotOpen{'4', '7'};
inline constexpr FileStatus kStatusOpenFailed{'3', '5'};
inline constexpr FileStatus kStatusBadFile{'9', '2'};
inline constexpr FileStatus kStatusIoError{'3', '0'};

}  // namespace nutrilog
