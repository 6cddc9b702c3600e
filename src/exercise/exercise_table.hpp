// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string_view>

namespace nutrilog {

inline constexpr int kExerciseRows = 52;
inline constexpr int kExerciseNameWidth = 25;
inline constexpr int kExerciseValueWidth = 4;
inline constexpr int kExerciseRowWidth = 30;

// The exercise chart's rows, numbered 1 to 52. A row is the exercise name
// (25 characters, blank-filled), the calories lost per minute as four ASCII
// digits with two implied decimals, and one blank; row 52 is all blanks.
struct ExerciseTable {
    static std::string_view row(int number);
    static std::string_view name(int number);
    static std::string_view calories_per_minute(int number);
    static std::span<const std::string_view> rows();
};

}  // namespace nutrilog
