// SPDX-License-Identifier: MIT
#include "files/meal_day_index.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace nutrilog {

namespace {

// The file: the magic line, the stamp, the count of stretches, the
// stretches, and a checksum of everything before it; integers of 8 bytes
// in the machine's order (an index moved to a machine of the other order
// fails its check and is made again).
constexpr std::string_view kMagic = "NUTRILOG MEAL DAY INDEX 1\n";
constexpr std::size_t kStampWords = 5;
constexpr std::size_t kStretchWords = 7;
// An index past this size is not one this program wrote (a terabyte of
// meals has about 60 MB of it).
constexpr std::uint64_t kLargestIndex = 256ull << 20;

std::uint64_t checksum(std::string_view bytes) {
    // FNV-1a, 64 bits: enough to tell a whole index from a damaged one.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ull;
    return hash;
}

void put(std::string& out, std::uint64_t word) { out.append(reinterpret_cast<const char*>(&word), sizeof word); }

class Words {
public:
    explicit Words(std::string_view bytes) : bytes_(bytes) {}
    bool next(std::uint64_t& word) {
        if (bytes_.size() < sizeof word) return false;
        std::memcpy(&word, bytes_.data(), sizeof word);
        bytes_.remove_prefix(sizeof word);
        return true;
    }

private:
    std::string_view bytes_;
};

std::string encoded(const MealDayIndex& index) {
    std::string out(kMagic);
    out.reserve(kMagic.size() + 8 * (kStampWords + 2 + kStretchWords * index.stretches.size()));
    const MealFileStamp& s = index.stamp;
    for (std::uint64_t word : {s.device, s.inode, s.size, static_cast<std::uint64_t>(s.modified_ns),
                               static_cast<std::uint64_t>(s.changed_ns)})
        put(out, word);
    put(out, index.stretches.size());
    for (const MealStretch& stretch : index.stretches) {
        for (std::uint64_t word : {stretch.begin, stretch.end, std::uint64_t{stretch.known},
                                   static_cast<std::uint64_t>(stretch.meals),
                                   static_cast<std::uint64_t>(stretch.skipped_lines),
                                   static_cast<std::uint64_t>(stretch.first_day),
                                   static_cast<std::uint64_t>(stretch.last_day)})
            put(out, word);
    }
    put(out, checksum(out));
    return out;
}

std::optional<MealDayIndex> decoded(std::string_view bytes) {
    if (bytes.size() < kMagic.size() + 8 || bytes.substr(0, kMagic.size()) != kMagic) return std::nullopt;
    std::uint64_t sum = 0;
    std::memcpy(&sum, bytes.data() + bytes.size() - 8, 8);
    if (sum != checksum(bytes.substr(0, bytes.size() - 8))) return std::nullopt;
    Words words(bytes.substr(kMagic.size(), bytes.size() - kMagic.size() - 8));
    MealDayIndex index;
    std::uint64_t w[kStretchWords];
    for (std::size_t i = 0; i < kStampWords; ++i)
        if (!words.next(w[i])) return std::nullopt;
    index.stamp = {w[0], w[1], w[2], static_cast<std::int64_t>(w[3]), static_cast<std::int64_t>(w[4])};
    std::uint64_t count = 0;
    if (!words.next(count) || count > bytes.size() / (8 * kStretchWords)) return std::nullopt;
    index.stretches.reserve(count);
    std::uint64_t at = 0;
    for (std::uint64_t k = 0; k < count; ++k) {
        for (std::size_t i = 0; i < kStretchWords; ++i)
            if (!words.next(w[i])) return std::nullopt;
        MealStretch stretch{w[0], w[1], w[2] == 1, static_cast<long>(w[3]), static_cast<long>(w[4]),
                            static_cast<long>(w[5]), static_cast<long>(w[6])};
        // The stretches cover the file from its start, without gaps.
        if (w[2] > 1 || stretch.begin != at || stretch.end <= stretch.begin || stretch.meals < 0 ||
            stretch.skipped_lines < 0)
            return std::nullopt;
        at = stretch.end;
        index.stretches.push_back(stretch);
    }
    std::uint64_t extra = 0;
    if (words.next(extra) || at != index.stamp.size) return std::nullopt;
    return index;
}

std::optional<std::string> read_whole(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st{};
    std::optional<std::string> bytes;
    // Only an index this user wrote, that no one else may change, is
    // trusted: in a shared directory another user could plant one that
    // hides meals.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0 &&
        static_cast<std::uint64_t>(st.st_size) <= kLargestIndex) {
        std::string text(static_cast<std::size_t>(st.st_size), '\0');
        std::size_t got = 0;
        while (got < text.size()) {
            ssize_t n = ::pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (got == text.size()) bytes = std::move(text);
    }
    ::close(fd);
    return bytes;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::int64_t nanoseconds(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

MealFileStamp stamp_of(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_size), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

std::filesystem::path day_index_path(const std::filesystem::path& meal_file) {
    std::filesystem::path index = meal_file;
    index.replace_filename("." + meal_file.filename().string() + ".index");
    return index;
}

std::optional<MealDayIndex> read_day_index(const std::filesystem::path& meal_file, const MealFileStamp& stamp) {
    std::optional<std::string> bytes = read_whole(day_index_path(meal_file));
    if (!bytes) return std::nullopt;
    std::optional<MealDayIndex> index = decoded(*bytes);
    if (!index || index->stamp != stamp) return std::nullopt;
    return index;
}

bool write_day_index(const std::filesystem::path& meal_file, MealDayIndex index, std::uint64_t stretch_bytes) {
    std::vector<MealStretch> joined;
    joined.reserve(index.stretches.size());
    for (const MealStretch& stretch : index.stretches) {
        if (!joined.empty() && joined.back().known && stretch.known &&
            stretch.end - joined.back().begin <= stretch_bytes) {
            MealStretch& last = joined.back();
            if (stretch.meals > 0) {
                last.first_day = last.meals > 0 ? std::min(last.first_day, stretch.first_day) : stretch.first_day;
                last.last_day = last.meals > 0 ? std::max(last.last_day, stretch.last_day) : stretch.last_day;
            }
            last.end = stretch.end;
            last.meals += stretch.meals;
            last.skipped_lines += stretch.skipped_lines;
        } else {
            joined.push_back(stretch);
        }
    }
    index.stretches = std::move(joined);
    const std::filesystem::path path = day_index_path(meal_file);
    std::string temporary = path.string() + ".XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    bool written = write_all(fd, encoded(index));
    written = ::close(fd) == 0 && written;
    if (written && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
    ::unlink(temporary.c_str());
    return false;
}

void note_appended(const std::filesystem::path& meal_file, const MealFileStamp& before, const MealFileStamp& after) {
    if (after.device != before.device || after.inode != before.inode || after.size <= before.size) return;
    std::optional<MealDayIndex> index = read_day_index(meal_file, before);
    if (!index) return;
    if (!index->stretches.empty() && !index->stretches.back().known)
        index->stretches.back().end = after.size;
    else
        index->stretches.push_back({before.size, after.size, false, 0, 0, 0, -1});
    index->stamp = after;
    write_day_index(meal_file, std::move(*index), kMealStretchBytes);
}

}  // namespace nutrilog
