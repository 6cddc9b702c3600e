// SPDX-License-Identifier: MIT
#include "files/food_record.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace nutrilog {
namespace {

TEST(FoodRecordLayout, EntriesSitAtTheirOffsetsInTheRecordBytes) {
    FoodRecord record;
    EXPECT_EQ(std::string(record.bytes().data(), kFoodRecordSize), std::string(608, ' '));
    record.set_key("BACON");
    record.set_entry(1, "BACON", 160);
    record.set_entry(16, "BAGEL", 7);
    std::string bytes(record.bytes().data(), kFoodRecordSize);
    EXPECT_EQ(bytes.substr(0, 32), "BACON" + std::string(27, ' '));
    EXPECT_EQ(bytes.substr(32, 36), "BACON" + std::string(27, ' ') + "0160");
    EXPECT_EQ(bytes.substr(572, 36), "BAGEL" + std::string(27, ' ') + "0007");
    EXPECT_EQ(record.entry(16).calories, "0007");
    EXPECT_EQ(FoodRecord::from_bytes(record.bytes()), record);
    record.blank_key();
    EXPECT_TRUE(record.key_is_blank());
    EXPECT_EQ(record.name(1).substr(0, 5), "BACON");
}

TEST(FoodRecordLayout, RefusesEntriesAndCountsOutsideTheRecord) {
    FoodRecord record;
    EXPECT_THROW(record.name(0), std::out_of_range);
    EXPECT_THROW(record.calories(17), std::out_of_range);
    EXPECT_THROW(record.set_entry(1, "BACON", 10000), std::out_of_range);
    EXPECT_THROW(record.set_entry(1, "BACON", -1), std::out_of_range);
}

TEST(FoodKeys, CompareBlankFilledAndUnsigned) {
    auto cmp = [](std::string_view a, std::string_view b) {
        return compare_food_keys(key_view(make_food_key(a)), key_view(make_food_key(b)));
    };
    EXPECT_LT(cmp("BA", "BACON"), 0);
    EXPECT_LT(cmp("", "!"), 0);
    EXPECT_LT(cmp("100% BRAN CEREAL", "A"), 0);
    EXPECT_LT(cmp("Z", "\x80"), 0) << "bytes above 0x7F sort last";
    EXPECT_EQ(cmp("BACON", "BACON   "), 0);
    EXPECT_EQ(cmp(std::string(32, 'A') + "B", std::string(32, 'A') + "C"), 0) << "cut at 32";
}

}  // namespace
}  // namespace nutrilog
