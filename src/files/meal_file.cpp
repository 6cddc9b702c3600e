#include "files/meal_file.hpp"

#include <fcntl.h>

#include <cerrno>
#include <utility>

#include "console/signals.hpp"
#include "console/text.hpp"

namespace nutrilog {

namespace {

constexpr std::size_t kReadBufferSize = 64 * 1024;
constexpr char kEndOfText = 0x1A;

}  // namespace

MealFile::MealFile(std::filesystem::path path, FileSystemOps ops)
    : path_(std::move(path)), ops_(std::move(ops)), line_(kLineLength, ' ') {}

MealFile::~MealFile() { release(); }

void MealFile::release() {
    if (input_fd_ >= 0) ops_.close(input_fd_);
    input_fd_ = -1;
    abandon_append(ops_, output_);
    pending_.clear();
    buffer_.clear();
    buffer_.shrink_to_fit();
    mode_ = Mode::closed;
}

FileStatus MealFile::fail(FileStatus status, int error) {
    reason_ = describe_file_error(error, path_);
    return status;
}

FileStatus MealFile::open_input() {
    release();
    reason_.clear();
    line_.assign(kLineLength, ' ');
    int fd;
    do {
        fd = ops_.open(path_.c_str(), O_RDONLY | O_CLOEXEC, 0);
    } while (fd < 0 && retry_after_interruption());
    if (fd < 0) return fail(kStatusOpenFailed, errno);
    struct stat st{};
    if (ops_.fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ops_.close(fd);
        return fail(kStatusOpenFailed, error);
    }
    input_fd_ = fd;
    buffer_.resize(kReadBufferSize);
    buffer_pos_ = buffer_end_ = 0;
    text_ended_ = false;
    read_failed_ = false;
    mode_ = Mode::input;
    return kStatusOk;
}

bool MealFile::fill_buffer() {
    for (;;) {
        ssize_t n = ops_.read(input_fd_, buffer_.data(), buffer_.size());
        if (n >= 0) {
            buffer_pos_ = 0;
            buffer_end_ = static_cast<std::size_t>(n);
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

void MealFile::put_char(std::size_t& length, char c) {
    if (length < kLineLength) line_[length++] = c;
}

FileStatus MealFile::read_next() {
    line_.assign(kLineLength, ' ');
    if (mode_ != Mode::input) return kStatusNotOpen;
    if (read_failed_) return fail(kStatusIoError, read_error_);
    if (text_ended_) return kStatusNoNext;

    std::size_t length = 0;
    bool any = false;
    bool pending_cr = false;
    for (;;) {
        if (buffer_pos_ == buffer_end_) {
            if (!fill_buffer()) {
                line_.assign(kLineLength, ' ');
                return fail(kStatusIoError, read_error_);
            }
            if (text_ended_) break;
        }
        char c = buffer_[buffer_pos_++];
        if (c == kEndOfText) {
            text_ended_ = true;
            break;
        }
        any = true;
        if (c == '\n') return kStatusOk;
        if (pending_cr) {
            put_char(length, '\r');
            pending_cr = false;
        }
        if (c == '\r') {
            pending_cr = true;
        } else {
            put_char(length, c == '\t' ? ' ' : c);
        }
    }
    // The text ended inside a line: it still counts as a line (a CR at its
    // end taken for its lost line end).
    return any ? kStatusOk : kStatusNoNext;
}

FileStatus MealFile::open_extend() {
    release();
    reason_.clear();
    int error = open_for_append(ops_, path_, output_);
    if (error != 0) return fail(kStatusOpenFailed, error);
    mode_ = Mode::extend;
    return kStatusOk;
}

FileStatus MealFile::write(std::string_view record) {
    if (mode_ != Mode::extend) return kStatusNotOpen;
    std::string text(record.substr(0, std::min(record.size(), kLineLength)));
    for (char& c : text) {
        if (is_control(c)) c = ' ';
    }
    text.erase(text.find_last_not_of(' ') + 1);
    pending_ += text;
    pending_ += "\r\n";
    return kStatusOk;
}

int MealFile::commit_pending() {
    int reader;
    do {
        reader = ops_.open(path_.c_str(), O_RDONLY | O_CLOEXEC, 0);
    } while (reader < 0 && retry_after_interruption());
    if (reader < 0) return commit_append(ops_, output_, pending_);  // unreadable: the lines go on as they are

    // Savers in other processes wait on this lock until the lines are written
    // and the descriptor closed, so the end looked at is the one they follow.
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    while (::fcntl(output_.fd, F_SETLKW, &lock) != 0 && errno == EINTR) {
        if (stop_signal() != 0) {
            // Asked to stop while another process holds the file: nothing is written.
            ops_.close(reader);
            return EINTR;
        }
    }
    struct stat st{};
    if (ops_.fstat(output_.fd, &st) == 0 && st.st_size > 0) {
        char last = '\n';
        ssize_t n;
        do {
            n = ops_.pread(reader, &last, 1, st.st_size - 1);
        } while (n < 0 && retry_after_interruption());
        if (n == 1 && last != '\n') pending_.insert(0, last == '\r' ? "\n" : "\r\n");
    }
    int error = commit_append(ops_, output_, pending_);
    // Closed only now: closing any descriptor of the file drops the lock.
    ops_.close(reader);
    return error;
}

FileStatus MealFile::close() {
    FileStatus status = kStatusOk;
    if (mode_ == Mode::extend) {
        reason_.clear();
        int error = pending_.empty() ? commit_append(ops_, output_, pending_) : commit_pending();
        if (error != 0) status = fail(kStatusIoError, error);
    }
    release();
    return status;
}

std::vector<std::string> saved_meal_records(const std::vector<MealLine>& items, long meal_total, DateTime when) {
    std::vector<std::string> records;
    records.reserve(items.size() + 5);
    records.push_back(format_meal_header(when));
    for (const MealLine& item : items) {
        if (is_blank(item.food_name)) continue;
        records.push_back(format_meal_item_record(item));
    }
    const std::string blank(kMealRecordLength, ' ');
    records.push_back(blank);
    records.push_back(format_meal_total_record(meal_total));
    records.push_back(format_meal_closing_record());
    records.push_back(blank);
    return records;
}

SaveResult append_meal(const std::filesystem::path& file, const std::vector<MealLine>& items, long meal_total,
                       DateTime when, const FileSystemOps& ops) {
    MealFile meal_file(file, ops);
    if (!meal_file.open_extend().ok()) return SaveResult::failure(meal_file.failure_reason());
    for (const std::string& record : saved_meal_records(items, meal_total, when)) meal_file.write(record);
    if (!meal_file.close().ok()) return SaveResult::failure(meal_file.failure_reason());
    return SaveResult::success();
}

}  // namespace nutrilog
