// SPDX-License-Identifier: MIT
#include "history/meals_from_end.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/signals.hpp"
#include "files/append_file.hpp"
#include "files/file_system_ops.hpp"

namespace nutrilog {
namespace {

constexpr char kEndOfText = 0x1A;
constexpr auto kLockPatience = std::chrono::seconds(2);
// The bytes of a line that make its record: 46 characters and a CR that
// may end the line.
constexpr std::size_t kRecordBytes = kMealLineLength + 1;

}  // namespace

void fill_meal_record(const char* bytes, std::size_t size, std::array<char, kMealLineLength>& record) {
    // The bytes and a line end, read as the meal file's lines are.
    std::array<char, kRecordBytes + 1> line;
    size = std::min(size, kRecordBytes);
    if (size > 0) std::memcpy(line.data(), bytes, size);
    line[size] = '\n';
    const char* at = line.data();
    MealRecordSpace space;
    const std::string_view read = next_meal_record(at, line.data() + size + 1, space);
    std::memcpy(record.data(), read.data(), kMealLineLength);
}

MealsFromEnd::MealsFromEnd(std::filesystem::path path, std::size_t block_bytes)
    : path_(std::move(path)),
      block_bytes_(std::max<std::size_t>(1, block_bytes)),
      scanner_([this](const SavedMeal& meal) {
          if (on_meal_ != nullptr) (*on_meal_)(meal);
      }) {}

MealText::~MealText() {
    if (fd_ >= 0) ::close(fd_);
}

int MealText::open(const std::filesystem::path& path) {
    do {
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd_ < 0 && retry_after_interruption());
    if (fd_ < 0) return errno;
    struct stat st{};
    if (::fstat(fd_, &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
    // A save in progress holds the lock until its lines are all written:
    // the end is taken once it is done. Without locks on the file system,
    // the end is taken as it is.
    const int locked = wait_for_lock(FileSystemOps{}, fd_, F_RDLCK, kLockPatience);
    if (locked == kFileInUse || locked == EINTR) return locked;
    const int error = ::fstat(fd_, &st) != 0 ? errno : 0;
    struct flock region{};
    region.l_type = F_UNLCK;
    region.l_whence = SEEK_SET;
    ::fcntl(fd_, F_SETLK, &region);
    if (error != 0) return error;
    end_ = static_cast<std::uint64_t>(st.st_size);
    if (end_ == 0) return 0;
    std::vector<char> last;
    if (int failed = read(end_ - 1, 1, last)) return failed;
    if (last[0] == kEndOfText) --end_;
    return 0;
}

int MealText::read(std::uint64_t from, std::size_t size, std::vector<char>& into) const {
    into.resize(size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd_, into.data() + got, size - got, static_cast<off_t>(from + got));
        if (n < 0 && retry_after_interruption()) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

bool MealsFromEnd::fail(int error) {
    result_ = FileResult::io_error;
    reason_ = describe_file_error(error, path_);
    done_ = true;
    return false;
}

bool MealsFromEnd::open() {
    done_ = true;
    if (int error = text_.open(path_)) {
        missing_ = error == ENOENT;
        result_ = FileResult::open_failed;
        reason_ = describe_file_error(error, path_);
        return false;
    }
    result_ = FileResult::ok;
    end_ = text_.end();
    if (end_ == 0) return true;
    std::vector<char> last;
    if (int error = text_.read(end_ - 1, 1, last)) {
        fail(error);
        result_ = FileResult::open_failed;
        return false;
    }
    text_has_line_end_ = last[0] == '\n';
    done_ = false;
    return true;
}

bool MealsFromEnd::fill(std::uint64_t from, std::size_t size, std::vector<char>& into) {
    if (int error = text_.read(from, size, into)) return fail(error);
    return true;
}

bool MealsFromEnd::read_block(const MealHandler& on_meal) {
    if (done_) return false;
    on_meal_ = &on_meal;
    const bool read = long_line_ ? find_long_line_start() : read_lines();
    on_meal_ = nullptr;
    if (read && end_ == 0 && !long_line_) finish_file();
    return read && !done_;
}

bool MealsFromEnd::read_lines() {
    const std::uint64_t chunk_start = end_ > block_bytes_ ? end_ - block_bytes_ : 0;
    if (!fill(chunk_start, static_cast<std::size_t>(end_ - chunk_start), chunk_)) return false;
    // The whole lines of the block begin after its first line end.
    std::size_t first = 0;
    if (chunk_start > 0) {
        const void* line_end = std::memchr(chunk_.data(), '\n', chunk_.size());
        first = line_end == nullptr ? chunk_.size()
                                    : static_cast<std::size_t>(static_cast<const char*>(line_end) - chunk_.data()) + 1;
        if (first == chunk_.size()) {
            // The line before end_ begins before the block.
            long_line_ = true;
            line_end_ = end_ == text_.end() && !text_has_line_end_ ? end_ : end_ - 1;
            search_ = chunk_start;
            return true;
        }
    }
    // The text's last line is read as if it had its line end.
    if (end_ == text_.end() && !text_has_line_end_) chunk_.push_back('\n');
    take_lines(chunk_.data() + first, chunk_.data() + chunk_.size());
    end_ = chunk_start + first;
    return true;
}

bool MealsFromEnd::find_long_line_start() {
    const std::uint64_t chunk_start = search_ > block_bytes_ ? search_ - block_bytes_ : 0;
    if (!fill(chunk_start, static_cast<std::size_t>(search_ - chunk_start), chunk_)) return false;
    const void* before = chunk_.empty() ? nullptr : ::memrchr(chunk_.data(), '\n', chunk_.size());
    if (before == nullptr && chunk_start > 0) {
        search_ = chunk_start;
        return true;
    }
    const std::uint64_t start =
        before == nullptr ? 0 : chunk_start + static_cast<std::uint64_t>(static_cast<const char*>(before) - chunk_.data()) + 1;
    const std::uint64_t length = line_end_ - start;
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(length, kRecordBytes));
    if (!fill(start, size, chunk_)) return false;
    Record record;
    fill_meal_record(chunk_.data(), size, record);
    take_long_line(record);
    long_line_ = false;
    end_ = start;
    return true;
}

void MealsFromEnd::take_lines(const char* begin, const char* end) {
    // The lines before the block's first header come before the ones kept.
    std::array<Record, kMealTail> before{};
    std::size_t kept = 0;
    long count = 0;
    MealRecordSpace space;
    const char* at = begin;
    const char* header = nullptr;
    while (at < end) {
        const char* line = at;
        const std::string_view record = next_meal_record(at, end, space);
        if (is_meal_header_line(record)) {
            header = line;
            break;
        }
        if (kept < kMealTail) std::memcpy(before[kept++].data(), record.data(), kMealLineLength);
        ++count;
    }
    if (header == nullptr) {
        for (std::size_t i = 0; kept < kMealTail && i < following_kept_; ++i) before[kept++] = following_[i];
    } else {
        scanner_.add_lines(std::string_view(header, static_cast<std::size_t>(end - header)));
        end_meal_over_following();
        following_count_ = 0;
    }
    following_ = before;
    following_kept_ = kept;
    following_count_ += count;
}

void MealsFromEnd::take_long_line(const Record& record) {
    const std::string_view line(record.data(), record.size());
    if (is_meal_header_line(line)) {
        scanner_.add_line(line);
        end_meal_over_following();
        following_kept_ = 0;
        following_count_ = 0;
        return;
    }
    for (std::size_t i = std::min(following_kept_, kMealTail - 1); i > 0; --i) following_[i] = following_[i - 1];
    following_[0] = record;
    following_kept_ = std::min(following_kept_ + 1, kMealTail);
    ++following_count_;
}

// The meal begun by the last header given goes on over the lines kept, up
// to the next header; past the first kMealTail lines every line is skipped.
void MealsFromEnd::end_meal_over_following() {
    for (std::size_t i = 0; i < following_kept_; ++i)
        scanner_.add_line(std::string_view(following_[i].data(), following_[i].size()));
    scanner_.finish();
    skipped_ += following_count_ - static_cast<long>(following_kept_);
}

// What comes before the first header is not part of a meal.
void MealsFromEnd::finish_file() {
    skipped_ += following_count_;
    following_count_ = 0;
    following_kept_ = 0;
    done_ = true;
}

MealScan MealsFromEnd::scan() const {
    MealScan scan;
    scan.result = result_;
    scan.opened = result_ != FileResult::open_failed && result_ != FileResult::not_open;
    scan.reason = reason_;
    if (!scan.opened && missing_) scan.reason = "no such file";
    scan.meals = meals();
    scan.skipped_lines = skipped_lines();
    return scan;
}

}  // namespace nutrilog
