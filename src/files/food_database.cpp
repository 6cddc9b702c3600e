#include "files/food_database.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "console/text.hpp"

namespace nutrilog {
namespace {

bool is_four_digits(std::string_view s) {
    return s.size() == 4 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string record_label(std::size_t index) { return "record " + std::to_string(index + 1); }

}  // namespace

std::optional<std::string> find_database_fault(std::string_view bytes) {
    if (bytes.empty()) return "the file is empty";
    if (bytes.size() % kFoodRecordSize != 0) {
        return "the size, " + std::to_string(bytes.size()) + " bytes, is not a multiple of " +
               std::to_string(kFoodRecordSize);
    }
    std::size_t count = bytes.size() / kFoodRecordSize;
    for (std::size_t i = 0; i < count; ++i) {
        std::string_view rec = bytes.substr(i * kFoodRecordSize, kFoodRecordSize);
        std::string_view key = rec.substr(0, kFoodNameWidth);
        if (is_blank(key)) return record_label(i) + " has a blank key";
        if (key != rec.substr(kFoodNameWidth, kFoodNameWidth)) {
            return record_label(i) + ": the key is not the name of the first entry";
        }
        if (i > 0 && compare_food_keys(bytes.substr((i - 1) * kFoodRecordSize), key) >= 0) {
            return record_label(i) + ": the key is not above the key of " + record_label(i - 1);
        }
        for (int n = 1; n <= kFoodEntriesPerRecord; ++n) {
            std::size_t at = kFoodNameWidth + static_cast<std::size_t>(n - 1) * kFoodEntryWidth + kFoodNameWidth;
            if (!is_four_digits(rec.substr(at, kFoodCaloriesWidth))) {
                return record_label(i) + ", entry " + std::to_string(n) + ": the calories are not four digits";
            }
        }
    }
    return std::nullopt;
}

FoodDatabase::FoodDatabase(std::filesystem::path path) : path_(std::move(path)) {}

FoodDatabase::~FoodDatabase() { close(); }

FileStatus FoodDatabase::open_input() {
    close();
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fault_ = std::strerror(errno);
        return kStatusOpenFailed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fault_ = S_ISDIR(st.st_mode) ? "Is a directory" : "Not a regular file";
        ::close(fd);
        return kStatusOpenFailed;
    }
    auto size = static_cast<std::size_t>(st.st_size);
    std::optional<std::string> fault;
    if (size == 0) {
        fault = find_database_fault({});
    } else {
        // The file is checked and its keys taken through a mapping, which
        // costs no copy; the records themselves are read one at a time.
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (map == MAP_FAILED) {
            fault_ = std::strerror(errno);
            ::close(fd);
            return kStatusIoError;
        }
        std::string_view bytes(static_cast<const char*>(map), size);
        fault = find_database_fault(bytes);
        if (!fault) {
            keys_.resize(size / kFoodRecordSize);
            for (std::size_t i = 0; i < keys_.size(); ++i)
                std::copy_n(bytes.data() + i * kFoodRecordSize, kFoodNameWidth, keys_[i].begin());
        }
        ::munmap(map, size);
    }
    if (fault) {
        fault_ = std::move(*fault);
        ::close(fd);
        return kStatusBadFile;
    }
    fd_ = fd;
    fault_.clear();
    open_ = true;
    position_ = Position::at;
    index_ = -1;
    return kStatusOk;
}

FileStatus FoodDatabase::close() {
    if (!open_) return kStatusNotOpen;
    open_ = false;
    ::close(fd_);
    fd_ = -1;
    keys_.clear();
    keys_.shrink_to_fit();
    return kStatusOk;
}

FileStatus FoodDatabase::start(StartRelation relation, std::string_view key) {
    if (!open_) return kStatusNotOpen;
    FoodKey search = make_food_key(key);
    // The search runs over the keys alone, which stay in cache where the
    // whole records would not.
    auto less = [](const FoodKey& a, const FoodKey& b) { return compare_food_keys(key_view(a), key_view(b)) < 0; };
    auto found = relation == StartRelation::not_less ? std::lower_bound(keys_.begin(), keys_.end(), search, less)
                                                     : std::upper_bound(keys_.begin(), keys_.end(), search, less);
    if (found == keys_.end()) {
        position_ = Position::lost;
        return kStatusNotFound;
    }
    position_ = Position::before_found;
    index_ = found - keys_.begin();
    return kStatusOk;
}

FileStatus FoodDatabase::read_next() {
    if (!open_) return kStatusNotOpen;
    if (position_ == Position::lost) return kStatusNoPosition;
    return read_at(position_ == Position::before_found ? index_ : index_ + 1);
}

FileStatus FoodDatabase::read_previous() {
    if (!open_) return kStatusNotOpen;
    if (position_ == Position::lost) return kStatusNoPosition;
    return read_at(index_ - 1);
}

FileStatus FoodDatabase::read_at(std::ptrdiff_t index) {
    auto count = static_cast<std::ptrdiff_t>(keys_.size());
    position_ = Position::at;
    if (index < 0 || index >= count) {
        index_ = index < 0 ? -1 : count;
        return kStatusNoNext;
    }
    std::array<char, kFoodRecordSize> bytes;
    auto offset = static_cast<off_t>(index) * static_cast<off_t>(kFoodRecordSize);
    ssize_t n = ::pread(fd_, bytes.data(), bytes.size(), offset);
    if (n != static_cast<ssize_t>(bytes.size())) return kStatusIoError;  // the file changed under us
    index_ = index;
    record_ = FoodRecord::from_bytes(bytes);
    return kStatusOk;
}

}  // namespace nutrilog
