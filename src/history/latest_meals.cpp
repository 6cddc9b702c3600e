// SPDX-License-Identifier: MIT
#include "history/latest_meals.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "base/program_stop.hpp"
#include "files/meal_lines.hpp"

namespace nutrilog {
namespace {

constexpr std::size_t kChunk = 64 * 1024;
// A meal's lines after its header: 13 items, the blank, total and closing
// lines, the blank after them, and the next meal's header.
constexpr std::size_t kMostLinesAfterHeader = 18 + 2;

// A line's bytes as the meal file's reader gives them: a CR before the line
// end dropped, the first 46 characters, tabs as spaces, blank-filled.
std::string record_of(std::string_view bytes) {
    if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
    std::string record(bytes.substr(0, std::min(bytes.size(), kMealLineLength)));
    std::replace(record.begin(), record.end(), '\t', ' ');
    record.resize(kMealLineLength, ' ');
    return record;
}

}  // namespace

LatestMeals::LatestMeals(std::filesystem::path path) : path_(std::move(path)) {}

LatestMeals::~LatestMeals() {
    if (fd_ >= 0) ::close(fd_);
}

bool LatestMeals::open() {
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        missing_ = errno == ENOENT;
        reason_ = std::strerror(errno);
        return false;
    }
    struct stat st{};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason_ = S_ISDIR(st.st_mode) ? "is a directory" : "is not a regular file";
        return false;
    }
    tail_start_ = static_cast<std::uint64_t>(st.st_size);
    if (!read_before_tail()) return false;
    // The old end mark, then the final line end, end the text.
    if (tail_start_ + tail_.size() == static_cast<std::uint64_t>(st.st_size) && !tail_.empty() &&
        tail_.back() == '\x1A')
        tail_.pop_back();
    if (!tail_.empty() && tail_.back() == '\n') tail_.pop_back();
    else if (tail_.empty() && tail_start_ == 0) at_start_ = true;
    return true;
}

bool LatestMeals::read_before_tail() {
    if (tail_start_ == 0) return true;
    // A file of few meals in much else is read far back: a stop signal is
    // answered at each block.
    stop_if_signalled();
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, tail_start_));
    std::string chunk(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd_, chunk.data() + got, size - got,
                                  static_cast<off_t>(tail_start_ - size + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            reason_ = n < 0 ? std::strerror(errno) : "the file became shorter while it was read";
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    tail_start_ -= size;
    tail_.insert(0, chunk);
    return true;
}

bool LatestMeals::previous_line(std::string& line) {
    if (at_start_) return false;
    std::size_t end = tail_.rfind('\n');
    while (end == std::string::npos && tail_start_ > 0) {
        if (!read_before_tail()) {
            at_start_ = true;
            return false;
        }
        end = tail_.rfind('\n');
    }
    if (end == std::string::npos) {
        line = record_of(tail_);
        tail_.clear();
        at_start_ = true;
        return true;
    }
    line = record_of(std::string_view(tail_).substr(end + 1));
    tail_.resize(end);
    return true;
}

std::vector<SavedMeal> LatestMeals::earlier(std::size_t count) {
    std::vector<SavedMeal> meals;
    std::string line;
    while (meals.size() < count && previous_line(line)) {
        after_.push_front(line);
        if (after_.size() > kMostLinesAfterHeader + 1) after_.pop_back();
        if (!is_meal_header_line(line)) continue;
        // The meal that starts here, read forward over the lines after it
        // up to the next header.
        std::optional<SavedMeal> found;
        SavedMealScanner scanner([&found](const SavedMeal& meal) {
            if (!found) found = meal;
        });
        scanner.add_line(after_.front());
        bool next_header = false;
        for (std::size_t i = 1; i < after_.size() && !found; ++i) {
            scanner.add_line(after_[i]);
            if (is_meal_header_line(after_[i])) next_header = true;
            if (next_header) break;
        }
        if (!found && !next_header) scanner.finish();
        if (found) {
            found->number = 0;
            meals.push_back(*found);
        }
    }
    if (meals.size() < count && tail_.empty() && tail_start_ == 0) at_start_ = true;
    return meals;
}

}  // namespace nutrilog
