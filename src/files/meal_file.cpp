// SPDX-License-Identifier: MIT
#include "files/meal_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "base/signals.hpp"
#include "base/text.hpp"

namespace nutrilog {

namespace {

// Reads as large as cat's, so that finding the ends of long lines costs no
// more than reading the file.
constexpr std::size_t kReadBufferSize = 128 * 1024;
constexpr auto kLockPatience = std::chrono::seconds(2);
constexpr char kEndOfText = 0x1A;

}  // namespace

MealFile::MealFile(std::filesystem::path path, FileSystemOps ops)
    : path_(std::move(path)), ops_(std::move(ops)), line_(kMealLineLength, ' ') {}

MealFile::~MealFile() { release(); }

void MealFile::release() {
    if (input_fd_ >= 0 && !borrowed_fd_) ops_.close(input_fd_);
    input_fd_ = -1;
    borrowed_fd_ = false;
    abandon_append(ops_, output_);
    pending_.clear();
    split_at_ = split_end_ = nullptr;
    buffer_.clear();
    buffer_.shrink_to_fit();
    mode_ = Mode::closed;
}

FileStatus MealFile::fail(FileStatus status, int error) {
    reason_ = describe_file_error(error, path_);
    missing_ = error == ENOENT;
    return status;
}

FileStatus MealFile::open_input() {
    release();
    reason_.clear();
    missing_ = false;
    line_.assign(kMealLineLength, ' ');
    // O_NONBLOCK: a FIFO in the file's place must not hang the open.
    int fd;
    do {
        fd = ops_.open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    } while (fd < 0 && retry_after_interruption());
    if (fd < 0) return fail(kStatusOpenFailed, errno);
    struct stat st{};
    int error = 0;
    if (ops_.fstat(fd, &st) != 0) {
        error = errno;
    } else if (accept_streams_ && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
        // The open did not wait for a writer; the reads do.
        if (int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
    }
    if (error != 0) {
        ops_.close(fd);
        return fail(kStatusOpenFailed, error);
    }
    input_fd_ = fd;
    return start_reading();
}

// An empty read buffer at the start of the open input (a whole file or a
// piece of one).
FileStatus MealFile::start_reading() {
    buffer_.resize(kReadBufferSize + 1);
    buffer_pos_ = buffer_end_ = 0;
    split_at_ = split_end_ = nullptr;
    text_ended_ = false;
    read_failed_ = false;
    mode_ = Mode::input;
    return kStatusOk;
}

std::optional<std::uint64_t> MealFile::input_size() const {
    struct stat st{};
    if (mode_ != Mode::input || borrowed_fd_ || ops_.fstat(input_fd_, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

std::optional<MealFileStamp> MealFile::input_stamp() const {
    struct stat st{};
    if (mode_ != Mode::input || borrowed_fd_ || ops_.fstat(input_fd_, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return stamp_of(st);
}

FileStatus MealFile::open_piece(const MealFile& whole, std::uint64_t begin, std::uint64_t end) {
    release();
    reason_.clear();
    missing_ = false;
    line_.assign(kMealLineLength, ' ');
    if (whole.mode_ != Mode::input) return kStatusNotOpen;
    ops_ = whole.ops_;
    input_fd_ = whole.input_fd_;
    borrowed_fd_ = true;
    piece_at_ = begin;
    piece_end_ = std::max(begin, end);
    return start_reading();
}

std::optional<std::uint64_t> MealFile::next_meal_start(std::uint64_t from) const {
    if (mode_ != Mode::input) return std::nullopt;
    return find_meal_start(input_fd_, from, ops_);
}

std::optional<std::uint64_t> find_meal_start(int fd, std::uint64_t from, const FileSystemOps& ops) {
    // A line starts after an LF: the marker is looked for with the LF before
    // it, from the byte before `from` on, a block at a time (each block
    // overlapping the one before by the pattern's length, less one).
    std::string pattern = "\n";
    pattern += kMealMarker;
    if (from == 0) {
        char first[kMealMarker.size()];
        if (ops.pread(fd, first, sizeof first, 0) == static_cast<ssize_t>(sizeof first) &&
            std::string_view(first, sizeof first) == kMealMarker)
            return 0;
        from = 1;
    }
    // A header is mostly within a meal's length of `from`: the first block
    // is small, the others larger.
    std::array<char, 1 << 10> first_block;
    std::vector<char> block;
    for (std::uint64_t at = from - 1;;) {
        char* into = block.empty() ? first_block.data() : block.data();
        const std::size_t size = block.empty() ? first_block.size() : block.size();
        ssize_t n;
        do {
            n = ops.pread(fd, into, size, static_cast<off_t>(at));
        } while (n < 0 && retry_after_interruption());
        if (n < static_cast<ssize_t>(pattern.size())) return std::nullopt;
        const auto* found = static_cast<const char*>(
            ::memmem(into, static_cast<std::size_t>(n), pattern.data(), pattern.size()));
        if (found != nullptr) return at + static_cast<std::uint64_t>(found - into) + 1;
        at += static_cast<std::uint64_t>(n) - (pattern.size() - 1);
        if (block.empty()) block.resize(8 << 10);
    }
}

FileStatus MealFile::open_input_locked() {
    FileStatus opened = open_input();
    if (!opened.ok()) return opened;
    // Where the file system has no locks, the reading goes on without one.
    if (int error = wait_for_lock(ops_, input_fd_, F_RDLCK, kLockPatience); error == kFileInUse || error == EINTR) {
        release();
        return fail(kStatusOpenFailed, error);
    }
    return kStatusOk;
}

// Reads into the buffer from `at` on; false on a failed read. A read of
// nothing is the end of the text.
bool MealFile::read_more(std::size_t at) {
    for (;;) {
        std::size_t room = kReadBufferSize - at;
        ssize_t n;
        if (borrowed_fd_) {
            room = static_cast<std::size_t>(std::min<std::uint64_t>(room, piece_end_ - piece_at_));
            n = room == 0 ? 0 : ops_.pread(input_fd_, buffer_.data() + at, room, static_cast<off_t>(piece_at_));
            if (n > 0) piece_at_ += static_cast<std::uint64_t>(n);
        } else {
            n = ops_.read(input_fd_, buffer_.data() + at, room);
        }
        if (n >= 0) {
            buffer_end_ = at + static_cast<std::size_t>(n);
            if (n == 0) text_ended_ = true;
            return true;
        }
        if (!retry_after_interruption()) {
            read_failed_ = true;
            read_error_ = errno;
            return false;
        }
    }
}

FileStatus MealFile::next_lines(std::string_view& lines) {
    // A line that runs on past this many bytes is more than a record: its
    // first 46 characters are all it keeps, whatever follows them (even a CR).
    constexpr std::size_t kLongLine = kMealLineLength + 1;
    lines = {};
    if (read_failed_) return fail(kStatusIoError, read_error_);
    for (;;) {
        const char* from = buffer_.data() + buffer_pos_;
        const std::size_t left = buffer_end_ - buffer_pos_;
        if (left > 0) {
            if (const auto* last = static_cast<const char*>(::memrchr(from, '\n', left))) {
                const std::size_t length = static_cast<std::size_t>(last - from) + 1;
                buffer_pos_ += length;
                lines = {from, length};
                return kStatusOk;
            }
        }
        if (text_ended_) {
            // The text ends inside a line: it still counts as a line, given
            // its line end. A 0x1A that is the file's last byte is the old
            // end-of-text mark; anywhere else it is a character.
            std::size_t length = left;
            if (length > 0 && from[length - 1] == kEndOfText) --length;
            buffer_pos_ = buffer_end_;
            if (length == 0) return kStatusNoNext;
            buffer_[static_cast<std::size_t>(from - buffer_.data()) + length] = '\n';  // a byte to spare
            lines = {from, length + 1};
            return kStatusOk;
        }
        if (left >= kLongLine) {
            // Only the line's end is looked for, a buffer at a time, so a
            // line of any length costs one read.
            long_line_.assign(from, kLongLine);
            long_line_ += '\n';
            for (;;) {
                if (!read_more(0)) return fail(kStatusIoError, read_error_);
                buffer_pos_ = 0;
                if (text_ended_) break;
                if (const auto* lf = static_cast<const char*>(std::memchr(buffer_.data(), '\n', buffer_end_))) {
                    buffer_pos_ = static_cast<std::size_t>(lf - buffer_.data()) + 1;
                    break;
                }
            }
            lines = long_line_;
            return kStatusOk;
        }
        // The start of a line: moved to the front, the rest read after it.
        std::memmove(buffer_.data(), from, left);
        buffer_pos_ = 0;
        buffer_end_ = left;
        if (!read_more(left)) return fail(kStatusIoError, read_error_);
    }
}

FileStatus MealFile::read_lines(std::string_view& lines) {
    lines = {};
    if (mode_ != Mode::input) return kStatusNotOpen;
    if (split_at_ != split_end_) {
        lines = {split_at_, static_cast<std::size_t>(split_end_ - split_at_)};
        split_at_ = split_end_;
        return kStatusOk;
    }
    return next_lines(lines);
}

FileStatus MealFile::read_next() {
    if (mode_ != Mode::input) {
        line_.assign(kMealLineLength, ' ');
        return kStatusNotOpen;
    }
    if (split_at_ == split_end_) {
        std::string_view lines;
        FileStatus status = next_lines(lines);
        if (!status.ok()) {
            line_.assign(kMealLineLength, ' ');
            return status;
        }
        split_at_ = lines.data();
        split_end_ = lines.data() + lines.size();
    }
    const std::string_view record = next_meal_record(split_at_, split_end_, record_space_);
    line_.replace(0, kMealLineLength, record);
    return kStatusOk;
}

FileStatus MealFile::open_extend() {
    release();
    reason_.clear();
    int error = open_for_append(ops_, path_, output_,
                                {.read_write = true, .regular_only = true, .make_directory = true});
    if (error != 0) return fail(kStatusOpenFailed, error);
    mode_ = Mode::extend;
    return kStatusOk;
}

FileStatus MealFile::write(std::string_view record) {
    if (mode_ != Mode::extend) return kStatusNotOpen;
    std::string text(record.substr(0, std::min(record.size(), kMealLineLength)));
    for (char& c : text) {
        if (is_control(c)) c = ' ';
    }
    text.erase(text.find_last_not_of(' ') + 1);
    pending_ += text;
    pending_ += "\r\n";
    return kStatusOk;
}

// The last byte of the file being appended to ('\n' when it is empty), or
// the errno of a failed read.
int MealFile::last_byte(char& last) {
    last = '\n';
    if (output_.start_length == 0) return 0;
    ssize_t n;
    do {
        n = ops_.pread(output_.fd, &last, 1, output_.start_length - 1);
    } while (n < 0 && retry_after_interruption());
    if (n < 0) return errno;
    if (n == 0) last = '\n';
    return 0;
}

bool MealFile::replaced_meanwhile() const {
    struct stat named{};
    struct stat open{};
    if (::stat(path_.c_str(), &named) != 0 || ops_.fstat(output_.fd, &open) != 0) return false;
    return named.st_ino != open.st_ino || named.st_dev != open.st_dev;
}

int MealFile::commit_pending() {
    // Savers in other processes wait on this lock until the lines are written
    // and the descriptor closed, so the end looked at is the one they follow.
    int error = lock_for_append(ops_, output_, kLockPatience);
    // The file may have been replaced while this save waited for the lock
    // (nutrilog-meals --delete renames a new file into its place): the lines
    // go to the file the name now stands for.
    for (int reopened = 0; error == 0 && reopened < 3 && replaced_meanwhile(); ++reopened) {
        abandon_append(ops_, output_);
        error = open_for_append(ops_, path_, output_, {.read_write = true, .regular_only = true});
        if (error == 0) error = lock_for_append(ops_, output_, kLockPatience);
    }
    if (error > 0 && error != EINTR) {
        reason_ = "cannot lock " + path_.filename().string() + ": " + std::strerror(error);
        abandon_append(ops_, output_);
        return error;
    }
    if (error != 0) {
        abandon_append(ops_, output_);
        return error;
    }
    // The file as it stands under the lock, for its day index.
    struct stat before{};
    bool plain_append = ops_.fstat(output_.fd, &before) == 0 && S_ISREG(before.st_mode);
    char last = '\n';
    error = last_byte(last);
    // A final 0x1A is the old end mark, the end of the text: the meal goes in
    // its place, so that the mark does not stand mid-file as a stray line.
    if (error == 0 && last == kEndOfText) {
        error = drop_tail(ops_, output_, std::string_view(&kEndOfText, 1));
        if (error == 0) error = last_byte(last);
        plain_append = false;
    }
    if (error != 0) {
        abandon_append(ops_, output_);
        return error;
    }
    if (last != '\n') {
        pending_.insert(0, last == '\r' ? "\n" : "\r\n");
        plain_append = false;  // the file's last line changes
    }
    error = append_piece(ops_, output_, pending_);
    if (error != 0) {
        abandon_append(ops_, output_);
        return error;
    }
    // The state with the meal, taken before the descriptor (and the lock)
    // goes; an index made for the state before becomes one for this.
    struct stat after{};
    plain_append = plain_append && ops_.fstat(output_.fd, &after) == 0;
    error = finish_append(ops_, output_);
    if (error == 0 && plain_append) note_appended(path_, stamp_of(before), stamp_of(after));
    return error;
}

FileStatus MealFile::close() {
    FileStatus status = kStatusOk;
    if (mode_ == Mode::extend) {
        reason_.clear();
        int error = commit_pending();
        if (error != 0) {
            status = kStatusIoError;
            if (reason_.empty()) reason_ = describe_file_error(error, path_);
        }
    }
    release();
    return status;
}

std::vector<std::string> saved_meal_lines(const std::vector<MealItem>& items, long meal_total, DateTime when) {
    std::vector<std::string> lines;
    lines.reserve(items.size() + 5);
    lines.push_back(format_meal_header(when));
    for (const MealItem& item : items) {
        if (is_blank(item.food_name)) continue;
        lines.push_back(format_meal_item_line(item));
    }
    lines.push_back(blank_meal_line());
    lines.push_back(format_meal_total_line(meal_total));
    lines.push_back(format_meal_closing_line());
    lines.push_back(blank_meal_line());
    return lines;
}

SaveResult append_meal(const std::filesystem::path& file, const std::vector<MealItem>& items, long meal_total,
                       DateTime when, const FileSystemOps& ops) {
    MealFile meal_file(file, ops);
    if (!meal_file.open_extend().ok()) return SaveResult::failure(meal_file.failure_reason());
    for (const std::string& line : saved_meal_lines(items, meal_total, when)) meal_file.write(line);
    if (!meal_file.close().ok()) return SaveResult::failure(meal_file.failure_reason());
    return SaveResult::success();
}

}  // namespace nutrilog
