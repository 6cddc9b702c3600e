// SPDX-License-Identifier: MIT
#include "history/meal_deletion.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "base/text.hpp"
#include "files/append_file.hpp"
#include "files/file_system_ops.hpp"
#include "files/meal_file.hpp"
#include "files/meal_lines.hpp"

namespace nutrilog {
namespace {

constexpr std::size_t kBlock = 1 << 20;
constexpr auto kLockPatience = std::chrono::seconds(2);

std::int64_t mtime_of(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

std::string errno_text(int error) { return std::strerror(error); }

// All `size` bytes at `offset`, or false.
bool read_at(int fd, char* to, std::size_t size, std::uint64_t offset) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, to + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool write_all(int fd, const char* from, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, from, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        from += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Copies bytes [from, to) of `in` to the end of `out`: in the kernel where it
// can, else through `buffer`. Each piece copied is sent on its way to the
// disk at once, so that the disk writes while the next piece is copied and
// the fsync at the end has only the last pieces to wait for.
bool copy_range(int in, int out, std::uint64_t from, std::uint64_t to, std::vector<char>& buffer) {
    constexpr std::size_t kPiece = 8 << 20;
    const auto start_writing = [out](std::uint64_t written, std::size_t size) {
        // Only a head start: the fsync at the end is what makes it durable.
        ::sync_file_range(out, static_cast<off_t>(written), static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
    };
    while (from < to) {
        off_t at = static_cast<off_t>(from);
        const off_t written = ::lseek(out, 0, SEEK_CUR);
        const ssize_t n = ::copy_file_range(in, &at, out, nullptr,
                                            static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, to - from)), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (written >= 0) start_writing(static_cast<std::uint64_t>(written), static_cast<std::size_t>(n));
        from += static_cast<std::uint64_t>(n);
    }
    while (from < to) {
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), to - from));
        const off_t written = ::lseek(out, 0, SEEK_CUR);
        if (!read_at(in, buffer.data(), size, from) || !write_all(out, buffer.data(), size)) return false;
        if (written >= 0) start_writing(static_cast<std::uint64_t>(written), size);
        from += size;
    }
    return true;
}


// What reading the lines of a meal file one at a time came to.
struct LineSearch {
    std::optional<MealPlace> found;
    long meals = 0;  // up to the one found
    bool ok = true;  // false: a read failed (errno says why)
};

// Reads the lines of the file from `start` (where a line starts) on, one at
// a time, for meal `number` as counted from there and the line after it.
LineSearch search_line_by_line(int fd, std::uint64_t size, std::uint64_t start, long number) {
    std::uint64_t text_end = size;  // a final 0x1A is the end of the text
    // The start offsets of the lines read lately (a ring of them), to find
    // the header of the meal the scanner hands over at its closing line.
    constexpr std::size_t kStarts = 32;  // more than a meal's lines
    std::array<std::uint64_t, kStarts> starts{};
    std::uint64_t lines_read = 0;
    std::optional<MealPlace> found;
    bool look_after = false;  // the line after the found meal, when blank, goes with it
    SavedMealScanner scanner([&](const SavedMeal& meal) {
        if (meal.number != number || found) return;
        const std::size_t before_closing = meal.item_count + 3;  // header, items, blank, total
        found = MealPlace{};
        found->meal = meal;
        found->begin = starts[(lines_read - 1 - before_closing) % kStarts];
    });
    // One line: its record and the offsets where it starts and ends.
    const auto take_line = [&](std::string_view record, std::uint64_t start, std::uint64_t end) {
        if (look_after) {
            look_after = false;
            if (is_blank(record)) found->end = end;
        }
        starts[lines_read++ % kStarts] = start;
        const bool before = found.has_value();
        scanner.add_line(record);
        if (!before && found) {
            found->end = end;
            look_after = true;
        }
    };
    std::vector<char> block(kBlock);
    MealRecordSpace space;
    std::string line;  // the start of a line that runs on into the next block, and then its LF
    std::uint64_t line_start = start;
    bool ok = true;
    // The reading stops once the meal and the line after it are read.
    const auto done = [&] { return found.has_value() && !look_after; };
    const auto take_held_line = [&](std::uint64_t end) {
        line += '\n';
        const char* at = line.data();
        take_line(next_meal_record(at, at + line.size(), space), line_start, end);
        line.clear();
    };
    for (std::uint64_t at = start; at < size && !done();) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, size - at));
        if (!read_at(fd, block.data(), n, at)) {
            ok = false;
            break;
        }
        if (at + n == size && block[n - 1] == '\x1A') text_end = size - 1;
        const std::size_t usable = static_cast<std::size_t>(std::min<std::uint64_t>(n, text_end - at));
        const char* from = block.data();
        const char* const usable_end = block.data() + usable;
        if (!line.empty()) {
            // The line held from the block before ends in this one.
            const auto* lf = static_cast<const char*>(std::memchr(from, '\n', usable));
            if (lf == nullptr) {
                // Its record is in its first 46 characters and a CR after them.
                if (line.size() < kMealLineLength + 1)
                    line.append(from, std::min<std::size_t>(usable, kMealLineLength + 1 - line.size()));
                at += n;
                continue;
            }
            if (line.size() < kMealLineLength + 1)
                line.append(from, std::min<std::size_t>(static_cast<std::size_t>(lf - from), kMealLineLength + 1 - line.size()));
            from = lf + 1;
            take_held_line(at + static_cast<std::uint64_t>(from - block.data()));
            line_start = at + static_cast<std::uint64_t>(from - block.data());
        }
        // The whole lines of the block, read in place.
        const auto* last_lf = static_cast<const char*>(::memrchr(from, '\n', static_cast<std::size_t>(usable_end - from)));
        const char* const lines_end = last_lf == nullptr ? from : last_lf + 1;
        while (from < lines_end && !done()) {
            const char* const begins = from;
            const std::string_view record = next_meal_record(from, lines_end, space);
            take_line(record, at + static_cast<std::uint64_t>(begins - block.data()),
                      at + static_cast<std::uint64_t>(from - block.data()));
            line_start = at + static_cast<std::uint64_t>(from - block.data());
        }
        if (!done()) line.assign(from, std::min<std::size_t>(static_cast<std::size_t>(usable_end - from), kMealLineLength + 1));
        at += n;
    }
    if (ok && !done() && !line.empty()) take_held_line(text_end);
    scanner.finish();
    return {std::move(found), scanner.meals(), ok};
}

// What reading the whole lines of a part of a file a block at a time came
// to: its meals, where meal `number` among them begins (when asked for), and
// whether every line was whole (not longer than a block, not the unended last
// line of the file: the line-by-line reading then has the last word).
struct PartScan {
    long meals = 0;
    std::optional<std::uint64_t> begin;
    bool whole = true;
};

// Reads the lines of bytes `from` to `to` (where lines start or the file
// ends) through the scanner's reading of them, a save's lines straight from
// their bytes, up to meal `number` (0 for all).
PartScan scan_part(int fd, std::uint64_t from, std::uint64_t to, long number) {
    PartScan part;
    SavedMealScanner scanner([&](const SavedMeal& meal) {
        if (number != 0 && meal.number == number && !part.begin) part.begin = scanner.meal_offset();
    });
    std::vector<char> block(kBlock);
    for (std::uint64_t at = from; at < to && !part.begin;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, to - at));
        const auto* last_lf =
            read_at(fd, block.data(), n, at) ? static_cast<const char*>(::memrchr(block.data(), '\n', n)) : nullptr;
        if (last_lf == nullptr) {
            part.whole = false;
            break;
        }
        const std::size_t whole = static_cast<std::size_t>(last_lf - block.data()) + 1;
        scanner.add_lines({block.data(), whole}, at);
        // The line that runs on past the block is read again with the next.
        at += whole;
    }
    scanner.finish();
    part.meals = scanner.meals();
    return part;
}

// Where the header of meal `number` stands: the file is cut into pieces at
// meal headers (a header starts a meal whatever came before it), their meals
// counted side by side, and the piece that holds the meal read again up to
// it. Nothing when it is not found so.
std::optional<std::uint64_t> locate_meal(int fd, std::uint64_t size, long number, std::uint64_t piece_bytes) {
    const std::size_t pieces = static_cast<std::size_t>(std::clamp<std::uint64_t>(
        std::min<std::uint64_t>(std::thread::hardware_concurrency(), size / std::max<std::uint64_t>(piece_bytes, 1)),
        1, 8));
    std::vector<std::uint64_t> starts{0};
    for (std::size_t k = 1; k < pieces; ++k) {
        const std::optional<std::uint64_t> start = find_meal_start(fd, size / pieces * k);
        if (start && *start > starts.back() && *start < size) starts.push_back(*start);
    }
    starts.push_back(size);
    std::vector<PartScan> counted(starts.size() - 1);
    {
        std::vector<std::jthread> others;
        for (std::size_t k = 1; k < counted.size(); ++k)
            others.emplace_back([&, k] { counted[k] = scan_part(fd, starts[k], starts[k + 1], 0); });
        counted[0] = scan_part(fd, starts[0], starts[1], 0);
    }
    long before = 0;
    for (std::size_t k = 0; k < counted.size(); ++k) {
        if (!counted[k].whole) return std::nullopt;
        if (before + counted[k].meals >= number) {
            const PartScan found = scan_part(fd, starts[k], starts[k + 1], number - before);
            return found.whole ? found.begin : std::nullopt;
        }
        before += counted[k].meals;
    }
    return std::nullopt;
}

}  // namespace

MealSearch find_saved_meal(const std::filesystem::path& path, long number, std::uint64_t piece_bytes) {
    MealSearch search;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        search.error = errno == ENOENT ? "no such file" : errno_text(errno);
        return search;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        search.error = "not a regular file";
        ::close(fd);
        return search;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    // The meal is looked for a block at a time; its bytes and the line after
    // it are then read one line at a time from its header, where the meal is
    // the first one.
    LineSearch lines;
    if (const std::optional<std::uint64_t> begin = locate_meal(fd, size, number, piece_bytes)) {
        lines = search_line_by_line(fd, size, *begin, 1);
        lines.meals = number;
    }
    if (!lines.found) lines = search_line_by_line(fd, size, 0, number);
    if (!lines.ok) {
        search.error = errno_text(errno);
        ::close(fd);
        return search;
    }
    std::optional<MealPlace>& found = lines.found;
    search.meals = lines.meals;
    if (found) {
        found->size = size;
        found->mtime_ns = mtime_of(st);
        found->inode = static_cast<std::uint64_t>(st.st_ino);
        found->bytes.resize(static_cast<std::size_t>(found->end - found->begin));
        if (!read_at(fd, found->bytes.data(), found->bytes.size(), found->begin)) {
            search.error = errno_text(errno);
            ::close(fd);
            return search;
        }
        search.place = std::move(found);
    }
    ::close(fd);
    return search;
}

DeletionResult delete_saved_meal(const std::filesystem::path& path, const MealPlace& place,
                                 const std::filesystem::path& backup) {
    const std::string name = path.filename().string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {"cannot open " + path.string() + ": " + errno_text(errno)};
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    const FileSystemOps ops;
    if (int error = wait_for_lock(ops, fd, F_WRLCK, kLockPatience)) {
        if (error == kFileInUse) return {name + " is in use: another program held its lock too long; nothing deleted"};
        return {"cannot lock " + name + ": " + errno_text(error > 0 ? error : EINTR) + "; nothing deleted"};
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0) return {"cannot read " + name + ": " + errno_text(errno)};
    std::string now(place.bytes.size(), '\0');
    if (static_cast<std::uint64_t>(st.st_size) != place.size || mtime_of(st) != place.mtime_ns ||
        static_cast<std::uint64_t>(st.st_ino) != place.inode ||
        !read_at(fd, now.data(), now.size(), place.begin) || now != place.bytes)
        return {name + " changed while it was read; nothing deleted"};

    const std::filesystem::path fresh = path.parent_path() / ("." + name + ".new");
    ::unlink(fresh.c_str());
    const int out = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) return {"cannot write " + fresh.string() + ": " + errno_text(errno) + "; nothing deleted"};
    std::vector<char> buffer(kBlock);
    bool written = copy_range(fd, out, 0, place.begin, buffer) &&
                   copy_range(fd, out, place.end, static_cast<std::uint64_t>(st.st_size), buffer) && ::fsync(out) == 0;
    const int write_error = errno;
    if (::close(out) != 0) written = false;
    if (!written) {
        ::unlink(fresh.c_str());
        return {"cannot write " + fresh.string() + ": " + errno_text(write_error) + "; nothing deleted"};
    }
    // The old file stays whole as the backup: a second name for it first,
    // then the new file takes the first name in one step, so that the file
    // is never missing.
    ::unlink(backup.c_str());
    if (::link(path.c_str(), backup.c_str()) != 0) {
        const int error = errno;
        ::unlink(fresh.c_str());
        return {"cannot keep the old file as " + backup.string() + ": " + errno_text(error) + "; nothing deleted"};
    }
    if (::rename(fresh.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(fresh.c_str());
        return {"cannot rename " + fresh.string() + " to " + name + ": " + errno_text(error) + "; nothing deleted"};
    }
    const std::filesystem::path dir = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

}  // namespace nutrilog
