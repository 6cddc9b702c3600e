// SPDX-License-Identifier: MIT
#include "files/food_database.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "base/signals.hpp"
#include "base/text.hpp"

namespace nutrilog {
namespace {

// Records checked per read at open: about 256 KB, reads as large as a
// sequential copy makes.
constexpr std::size_t kRecordsPerRead = 256 * 1024 / kFoodRecordSize;

bool is_four_digits(const char* s) { return is_digit(s[0]) && is_digit(s[1]) && is_digit(s[2]) && is_digit(s[3]); }

std::string record_label(std::size_t index) { return "record " + std::to_string(index + 1); }

std::optional<std::string> size_fault(std::size_t size) {
    if (size == 0) return "the file is empty";
    if (size % kFoodRecordSize != 0) {
        return "the size, " + std::to_string(size) + " bytes, is not a multiple of " + std::to_string(kFoodRecordSize);
    }
    return std::nullopt;
}

// What is wrong with record `index` on its own: a blank key, a key that is not
// its first entry's name, calories that are not four digits.
std::optional<std::string> record_fault(std::string_view rec, std::size_t index) {
    std::string_view key = rec.substr(0, kFoodNameWidth);
    if (is_blank(key)) return record_label(index) + " has a blank key";
    if (key != rec.substr(kFoodNameWidth, kFoodNameWidth)) {
        return record_label(index) + ": the key is not the name of the first entry";
    }
    for (int n = 1; n <= kFoodEntriesPerRecord; ++n) {
        std::size_t at = kFoodNameWidth + static_cast<std::size_t>(n - 1) * kFoodEntryWidth + kFoodNameWidth;
        if (!is_four_digits(rec.data() + at)) {
            return record_label(index) + ", entry " + std::to_string(n) + ": the calories are not four digits";
        }
    }
    return std::nullopt;
}

// Checks the whole records of `bytes`, the first of them record `first`;
// `previous` holds the key of the record before it (when there is one) and
// is left holding the last key checked.
std::optional<std::string> records_fault(std::string_view bytes, std::size_t first, std::optional<FoodKey>& previous) {
    for (std::size_t i = 0; i * kFoodRecordSize < bytes.size(); ++i) {
        std::string_view rec = bytes.substr(i * kFoodRecordSize, kFoodRecordSize);
        std::size_t index = first + i;
        if (std::optional<std::string> fault = record_fault(rec, index)) return fault;
        std::string_view key = rec.substr(0, kFoodNameWidth);
        if (previous && compare_food_keys(key_view(*previous), key) >= 0) {
            return record_label(index) + ": the key is not above the key of " + record_label(index - 1);
        }
        previous.emplace();
        std::copy_n(key.data(), kFoodNameWidth, previous->begin());
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> find_database_fault(std::string_view bytes) {
    if (std::optional<std::string> fault = size_fault(bytes.size())) return fault;
    std::optional<FoodKey> previous;
    return records_fault(bytes, 0, previous);
}

FoodDatabase::FoodDatabase(std::filesystem::path path, FileSystemOps ops)
    : path_(std::move(path)), ops_(std::move(ops)) {}

FoodDatabase::~FoodDatabase() { close(); }

FileResult FoodDatabase::open_input() {
    close();
    // O_NONBLOCK: a FIFO in the database's place must not hang the open.
    int fd = ops_.open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) {
        fault_ = std::strerror(errno);
        return FileResult::open_failed;
    }
    struct stat st {};
    if (ops_.fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fault_ = S_ISDIR(st.st_mode) ? "Is a directory" : "Not a regular file";
        ops_.close(fd);
        return FileResult::open_failed;
    }
    fd_ = fd;
    FileResult checked = check_file(static_cast<std::size_t>(st.st_size));
    if (checked != FileResult::ok) {
        ops_.close(fd_);
        fd_ = -1;
        return checked;
    }
    count_ = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(st.st_size) / kFoodRecordSize);
    fault_.clear();
    open_ = true;
    position_ = Position::at;
    index_ = -1;
    return FileResult::ok;
}

// Reads the file front to back in pieces of whole records and checks them,
// the order of the keys across pieces included.
FileResult FoodDatabase::check_file(std::size_t size) {
    if (std::optional<std::string> fault = size_fault(size)) {
        fault_ = std::move(*fault);
        return FileResult::damaged;
    }
    std::vector<char> piece(kRecordsPerRead * kFoodRecordSize);
    std::optional<FoodKey> previous;
    for (std::size_t done = 0; done < size;) {
        std::size_t want = std::min(piece.size(), size - done);
        ssize_t n = ops_.pread(fd_, piece.data(), want, static_cast<off_t>(done));
        if (n < 0 && retry_after_interruption()) continue;
        if (n < 0) {
            fault_ = std::strerror(errno);
            return FileResult::io_error;
        }
        if (n == 0) {
            fault_ = "the file was cut short while it was read";
            return FileResult::io_error;
        }
        // A short read: check the whole records that came, read the rest again
        // (a record at a time when not even one came whole).
        std::size_t whole = static_cast<std::size_t>(n) / kFoodRecordSize * kFoodRecordSize;
        if (whole == 0) {
            ssize_t rest = ops_.pread(fd_, piece.data(), kFoodRecordSize, static_cast<off_t>(done));
            if (rest != static_cast<ssize_t>(kFoodRecordSize)) {
                fault_ = rest < 0 ? std::strerror(errno) : "the file was cut short while it was read";
                return FileResult::io_error;
            }
            whole = kFoodRecordSize;
        }
        std::string_view bytes(piece.data(), whole);
        if (std::optional<std::string> fault = records_fault(bytes, done / kFoodRecordSize, previous)) {
            fault_ = std::move(*fault);
            return FileResult::damaged;
        }
        done += whole;
    }
    return FileResult::ok;
}

FileResult FoodDatabase::close() {
    if (!open_) return FileResult::not_open;
    open_ = false;
    ops_.close(fd_);
    fd_ = -1;
    count_ = 0;
    return FileResult::ok;
}

bool FoodDatabase::read_key(std::ptrdiff_t index, FoodKey& key) {
    auto offset = static_cast<off_t>(index) * static_cast<off_t>(kFoodRecordSize);
    ssize_t n;
    do {
        n = ops_.pread(fd_, key.data(), key.size(), offset);
    } while (n < 0 && retry_after_interruption());
    return n == static_cast<ssize_t>(key.size());
}

FileResult FoodDatabase::start(StartRelation relation, std::string_view key) {
    if (!open_) return FileResult::not_open;
    FoodKey search = make_food_key(key);
    // The first record whose key is not less than (not_less) or greater than
    // (greater) the search key, reading only the keys the search visits.
    std::ptrdiff_t low = 0;
    std::ptrdiff_t high = count_;
    FoodKey probe;
    while (low < high) {
        std::ptrdiff_t mid = low + (high - low) / 2;
        if (!read_key(mid, probe)) {
            position_ = Position::lost;
            return FileResult::io_error;
        }
        int order = compare_food_keys(key_view(probe), key_view(search));
        bool before = relation == StartRelation::not_less ? order < 0 : order <= 0;
        if (before) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    if (low == count_) {
        position_ = Position::lost;
        return FileResult::not_found;
    }
    position_ = Position::before_found;
    index_ = low;
    return FileResult::ok;
}

FileResult FoodDatabase::read_next() {
    if (!open_) return FileResult::not_open;
    if (position_ == Position::lost) return FileResult::no_position;
    return read_at(position_ == Position::before_found ? index_ : index_ + 1);
}

FileResult FoodDatabase::read_previous() {
    if (!open_) return FileResult::not_open;
    if (position_ == Position::lost) return FileResult::no_position;
    return read_at(index_ - 1);
}

FileResult FoodDatabase::read_last() {
    if (!open_) return FileResult::not_open;
    return read_at(count_ - 1);
}

FileResult FoodDatabase::for_each_record(const std::function<void(const FoodRecord&)>& visit) const {
    return for_each_record(0, static_cast<std::size_t>(count_), visit);
}

FileResult FoodDatabase::for_each_record(std::size_t first, std::size_t end,
                                         const std::function<void(const FoodRecord&)>& visit) const {
    if (!open_) return FileResult::not_open;
    end = std::min(end, static_cast<std::size_t>(count_));
    if (first >= end) return FileResult::ok;
    const std::size_t size = end * kFoodRecordSize;
    std::vector<char> piece(std::min(kRecordsPerRead, end - first) * kFoodRecordSize);
    for (std::size_t done = first * kFoodRecordSize; done < size;) {
        const std::size_t want = std::min(piece.size(), size - done);
        const ssize_t n = ops_.pread(fd_, piece.data(), want, static_cast<off_t>(done));
        if (n < 0 && retry_after_interruption()) continue;
        // Nothing, or less than a record: the file failed or was cut short.
        if (n < static_cast<ssize_t>(kFoodRecordSize)) return FileResult::io_error;
        // A short read: take the whole records that came, read on from there.
        const std::size_t whole = static_cast<std::size_t>(n) / kFoodRecordSize * kFoodRecordSize;
        for (std::size_t at = 0; at < whole; at += kFoodRecordSize) {
            const std::string_view bytes(piece.data() + at, kFoodRecordSize);
            // A file rewritten after the open: a record no longer sound is not served.
            if (record_fault(bytes, (done + at) / kFoodRecordSize)) return FileResult::damaged;
            visit(FoodRecord::from_bytes(std::span<const char, kFoodRecordSize>(bytes.data(), kFoodRecordSize)));
        }
        done += whole;
    }
    return FileResult::ok;
}

FileResult FoodDatabase::read_record(std::size_t index, FoodRecord& record) const {
    if (!open_) return FileResult::not_open;
    if (index >= static_cast<std::size_t>(count_)) return FileResult::no_more;
    std::array<char, kFoodRecordSize> bytes;
    const auto offset = static_cast<off_t>(index * kFoodRecordSize);
    ssize_t n;
    do {
        n = ops_.pread(fd_, bytes.data(), bytes.size(), offset);
    } while (n < 0 && retry_after_interruption());
    if (n != static_cast<ssize_t>(bytes.size())) return FileResult::io_error;
    if (record_fault({bytes.data(), bytes.size()}, index)) return FileResult::damaged;
    record = FoodRecord::from_bytes(bytes);
    return FileResult::ok;
}

FileResult FoodDatabase::read_at(std::ptrdiff_t index) {
    position_ = Position::at;
    if (index < 0 || index >= count_) {
        index_ = index < 0 ? -1 : count_;
        return FileResult::no_more;
    }
    std::array<char, kFoodRecordSize> bytes;
    auto offset = static_cast<off_t>(index) * static_cast<off_t>(kFoodRecordSize);
    ssize_t n;
    do {
        n = ops_.pread(fd_, bytes.data(), bytes.size(), offset);
    } while (n < 0 && retry_after_interruption());
    if (n != static_cast<ssize_t>(bytes.size())) return FileResult::io_error;  // the file failed or was cut short
    // A file rewritten after the open: a record that is no longer sound is
    // not served.
    if (record_fault({bytes.data(), bytes.size()}, static_cast<std::size_t>(index))) return FileResult::damaged;
    index_ = index;
    record_ = FoodRecord::from_bytes(bytes);
    return FileResult::ok;
}

}  // namespace nutrilog
