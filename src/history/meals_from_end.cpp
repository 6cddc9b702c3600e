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

void fill_meal_record(const char* bytes, std::size_t size, std::uint64_t length,
                      std::array<char, kMealLineLength>& record) {
    if (length <= kRecordBytes && size > 0 && bytes[size - 1] == '\r') --size;
    size = std::min(size, kMealLineLength);
    if (size > 0) std::memcpy(record.data(), bytes, size);
    std::fill(record.begin() + static_cast<std::ptrdiff_t>(size), record.end(), ' ');
    std::replace(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(size), '\t', ' ');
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
    if (text_.end() == 0) return true;
    std::vector<char> last;
    if (int error = text_.read(text_.end() - 1, 1, last)) {
        fail(error);
        result_ = FileResult::open_failed;
        return false;
    }
    // The text's last line end, when there is one, ends the last line.
    line_end_ = last[0] == '\n' ? text_.end() - 1 : text_.end();
    search_ = line_end_;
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
    const std::uint64_t chunk_start = search_ > block_bytes_ ? search_ - block_bytes_ : 0;
    if (!fill(chunk_start, static_cast<std::size_t>(search_ - chunk_start), chunk_)) return false;
    std::size_t searched = chunk_.size();
    while (true) {
        const void* found = searched == 0 ? nullptr : ::memrchr(chunk_.data(), '\n', searched);
        if (found == nullptr) {
            if (chunk_start > 0) {
                // The line begins before this block: the next one goes on
                // looking for its start.
                search_ = chunk_start;
                return true;
            }
            if (!take_line(0, chunk_, chunk_start, on_meal)) return false;
            // What comes before the first header is not part of a meal.
            skipped_ += following_count_;
            following_count_ = 0;
            following_kept_ = 0;
            done_ = true;
            on_meal_ = nullptr;
            return false;
        }
        const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - chunk_.data());
        if (!take_line(chunk_start + at + 1, chunk_, chunk_start, on_meal)) return false;
        line_end_ = search_ = chunk_start + at;
        searched = at;
    }
}

bool MealsFromEnd::take_line(std::uint64_t start, const std::vector<char>& chunk, std::uint64_t chunk_start,
                             const MealHandler& on_meal) {
    const std::uint64_t length = line_end_ - start;
    std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(length, kRecordBytes));
    const char* bytes = nullptr;
    if (start + size <= chunk_start + chunk.size()) {
        bytes = chunk.data() + (start - chunk_start);
    } else {
        // A long line that began in an earlier block: its first bytes.
        if (!fill(start, size, line_start_)) return false;
        bytes = line_start_.data();
    }
    Record record;
    fill_meal_record(bytes, size, length, record);
    take_record(record, on_meal);
    return true;
}

void MealsFromEnd::take_record(const Record& record, const MealHandler& /*on_meal*/) {
    const std::string_view line(record.data(), record.size());
    if (!is_meal_header_line(line)) {
        // One line more after the header that comes next: the earliest
        // kMealTail are kept, the ring dropping its latest.
        following_first_ = (following_first_ + kMealTail - 1) % kMealTail;
        following_[following_first_] = record;
        following_kept_ = std::min(following_kept_ + 1, kMealTail);
        ++following_count_;
        return;
    }
    // The meal that starts here, over the lines after it up to the next
    // header; past its first kMealTail lines every line is skipped.
    scanner_.add_line(line);
    for (std::size_t i = 0; i < following_kept_; ++i) {
        const Record& next = following_[(following_first_ + i) % kMealTail];
        scanner_.add_line(std::string_view(next.data(), next.size()));
    }
    scanner_.finish();
    skipped_ += following_count_ - static_cast<long>(following_kept_);
    following_count_ = 0;
    following_kept_ = 0;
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
