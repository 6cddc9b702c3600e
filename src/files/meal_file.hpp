// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/append_file.hpp"
#include "base/clock.hpp"
#include "files/file_status.hpp"
#include "files/file_system_ops.hpp"
#include "files/meal_day_index.hpp"
#include "files/meal_lines.hpp"
#include "files/meal_item.hpp"
#include "files/output_result.hpp"

namespace nutrilog {

// The text file of saved meals. Lines are 46-character records: written up to
// their last non-space character and ended by CR LF; read up to the next LF
// (a CR before it dropped) and padded with spaces. The text ends at the end
// of the data; a byte 0x1A that is the file's last byte is the old end mark
// and is dropped, anywhere else it is a character. Only a regular file is
// read or appended to. The file is only ever appended to.
//
// Reading goes through a fixed buffer, so a file of any size opens at once
// and is read in constant memory. Lines written after `open_extend` are held
// until `close`, which appends them with one write: a reader or a second
// writer sees all of them or none.
class MealFile {
public:
    explicit MealFile(std::filesystem::path path, FileSystemOps ops = {});
    ~MealFile();
    MealFile(const MealFile&) = delete;
    MealFile& operator=(const MealFile&) = delete;

    // "0" success; otherwise the file is missing or cannot be read.
    FileStatus open_input();
    // Lets `open_input` read a pipe or a terminal too (nutrilog-meals given
    // "-" or a process substitution): the meal file is read in one pass from
    // its first line, which a stream allows.
    void accept_streams() { accept_streams_ = true; }
    // open_input, then a shared lock on the whole file until `close`, taken
    // as a save takes its lock (waiting at most 2 s for a saver to finish,
    // "MEALS.TXT is in use" after that; without a lock where the file system
    // has none): no save appends while it is held,
    // so a reading to the end sees every meal whole. Not for a reading that
    // waits for keys, which would keep savers out all the while.
    FileStatus open_input_locked();
    // "0" a line is in `line()`; "1" no further line; any other value a
    // failed read (the line is then spaces, and so are further reads).
    // A line longer than 46 characters keeps its first 46; a tab reads as a
    // space.
    FileStatus read_next();
    // The next lines in bulk, as they stand in the read buffer, for a reader
    // of the whole file: "0" `lines` holds one or more whole lines, each
    // ended by LF, whose records (next_meal_record in meal_lines.hpp) are
    // the lines read_next would give; "1" no further line; any other value a
    // failed read. The last line of a text that lacks its line end is given
    // one, and a line that runs on past the buffer comes as its first 47
    // bytes, which hold all of its record. The view holds until the next
    // read.
    FileStatus read_lines(std::string_view& lines);

    // The size of the regular file open for reading: the bytes that readers
    // side by side (open_piece) can share out; nothing for a stream.
    std::optional<std::uint64_t> input_size() const;
    // The state of the regular file open for reading (for its day index);
    // nothing for a stream or a piece.
    std::optional<MealFileStamp> input_stamp() const;
    // Reads the bytes `begin` to `end` of the file `whole` has open for
    // reading (through its descriptor, under its lock), as if they were the
    // whole text: `begin` should start a line and `end` end one, or be the
    // end of the file. Several pieces of one file may be read side by side,
    // each by a MealFile of its own; `whole` stays open meanwhile.
    FileStatus open_piece(const MealFile& whole, std::uint64_t begin, std::uint64_t end);
    // Where the first line at or after byte `from` of the file open for
    // reading begins with the meal marker (kMealMarker); nothing when no
    // line after it does or a read fails.
    std::optional<std::uint64_t> next_meal_start(std::uint64_t from) const;
    // Opens for reading and appending, creating the file when missing; a
    // FIFO, device or socket in its place is refused.
    FileStatus open_extend();
    // Adds a record (its first 46 characters) to the lines to append. Control
    // characters are written as spaces, so no record can break the line
    // structure or end the text early.
    FileStatus write(std::string_view record);
    // After `open_extend`, takes the file's lock (waiting at most 2 s for
    // another saver), appends the lines written, forces them to the disk and
    // reports "0" only when all of them are there; on a failure the file
    // keeps its old bytes. Without `close` the lines are never written.
    // A final 0x1A, the end of the text, is replaced by the lines written.
    // When the file's last line lacks its line end (a file cut short or
    // edited by hand), the line end comes first, so the first line written
    // starts a line of its own. A day index of the file (meal_day_index.hpp)
    // that was up to date is kept up to date by a plain append.
    FileStatus close();

    const std::string& line() const { return line_; }
    const std::filesystem::path& path() const { return path_; }
    // Why the last failed open, read or close failed; empty after a success.
    const std::string& failure_reason() const { return reason_; }
    // The last open failed because there is no file of that name (rather
    // than one that cannot be read: no permission, a directory, a FIFO).
    bool missing() const { return missing_; }

private:
    enum class Mode { closed, input, extend };

    FileStatus next_lines(std::string_view& lines);
    bool read_more(std::size_t at);
    int last_byte(char& last);
    int commit_pending();
    bool replaced_meanwhile() const;
    FileStatus fail(FileStatus status, int error);
    FileStatus start_reading();
    void release();

    std::filesystem::path path_;
    FileSystemOps ops_;
    Mode mode_ = Mode::closed;
    bool accept_streams_ = false;
    std::string line_;
    std::string reason_;
    bool missing_ = false;

    int input_fd_ = -1;
    bool borrowed_fd_ = false;      // a piece's: the whole file's descriptor
    std::uint64_t piece_at_ = 0;    // a piece's: the next byte to read
    std::uint64_t piece_end_ = 0;
    std::vector<char> buffer_;
    std::size_t buffer_pos_ = 0;
    std::size_t buffer_end_ = 0;
    // The lines of the last bulk read that read_next has not split off yet.
    const char* split_at_ = nullptr;
    const char* split_end_ = nullptr;
    MealRecordSpace record_space_{};
    std::string long_line_;  // the first bytes of a line that ran on past the buffer, and an LF
    bool text_ended_ = false;
    bool read_failed_ = false;
    int read_error_ = 0;

    AppendTarget output_;
    std::string pending_;
};

// Where the first line at or after byte `from` of the file open as `fd`
// begins with the meal marker (kMealMarker); nothing when no line after it
// does or a read fails.
std::optional<std::uint64_t> find_meal_start(int fd, std::uint64_t from, const FileSystemOps& ops = {});

// The lines of one saved meal: the header, one item line for each item
// whose name is not all spaces, a blank line, the total line, the closing
// line and a blank line.
std::vector<std::string> saved_meal_lines(const std::vector<MealItem>& items, long meal_total, DateTime when);

// Appends one saved meal to the file at `file` (created when missing). The
// meal goes in whole or not at all.
SaveResult append_meal(const std::filesystem::path& file, const std::vector<MealItem>& items, long meal_total,
                       DateTime when, const FileSystemOps& ops = {});

}  // namespace nutrilog
