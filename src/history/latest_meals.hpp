// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "history/saved_meals.hpp"

namespace nutrilog {

// The well-formed saved meals of a meal file, read from its end, the latest
// first: what is asked for costs the lines of those meals only, however long
// the file is. Lines read as MealFile reads them (46 characters, a CR before
// the line end dropped, a final 0x1A the end of the text). The file is not
// locked: a save appends a whole meal with one write, so a meal read is
// whole or not there. Meals carry no number (0): that counts from the start.
class LatestMeals {
public:
    explicit LatestMeals(std::filesystem::path path);
    ~LatestMeals();
    LatestMeals(const LatestMeals&) = delete;
    LatestMeals& operator=(const LatestMeals&) = delete;

    // False when the file is missing or cannot be read: reason() says why,
    // missing() whether there is no file of that name.
    bool open();
    // Up to `count` further meals, each saved before the ones given so far;
    // fewer once the start of the file is reached or a read fails (reason()
    // then says why).
    std::vector<SavedMeal> earlier(std::size_t count);
    // No meal is left before those given.
    bool at_start() const { return at_start_; }
    const std::string& reason() const { return reason_; }
    bool missing() const { return missing_; }
    const std::filesystem::path& path() const { return path_; }
    // Where the meals not yet given end: every header before this byte is
    // that of a meal saved before those given.
    std::uint64_t unread_bytes() const { return tail_start_ + tail_.size(); }

private:
    bool previous_line(std::string& line);
    bool read_before_tail();

    std::filesystem::path path_;
    int fd_ = -1;
    std::uint64_t tail_start_ = 0;  // the file offset of tail_'s first byte
    std::string tail_;              // the bytes not yet split into lines, up to the next line's end
    std::deque<std::string> after_;  // the records that follow the one read last, in file order
    bool at_start_ = false;
    bool missing_ = false;
    std::string reason_;
};

}  // namespace nutrilog
