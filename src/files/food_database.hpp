// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_status.hpp"
#include "files/file_system_ops.hpp"
#include "files/food_record.hpp"

namespace nutrilog {

// The name of the first food of the bundled database: a typed name that
// sorts below it shows the first record.
inline constexpr std::string_view kFirstFoodName = "100% BRAN CEREAL";

enum class StartRelation { not_less, greater };

// The first fault that makes `bytes` unusable as a food database, or nothing
// when it is sound: a non-zero multiple of 608 bytes, keys strictly
// ascending (unsigned byte order), each key not blank and equal to the name
// of its record's first entry, every calorie count four ASCII digits.
std::optional<std::string> find_database_fault(std::string_view bytes);

// The food database, read only. On disk it is the 608-byte records back to
// back in ascending key order and nothing else. `open_input` refuses a file
// that is not a regular file or whose size is wrong before reading anything,
// then checks every record, reading the file in pieces; nothing of it is kept
// in memory but the record area. Positioning is a binary search on the keys
// where they stand in the file. Every read is a `pread`, so a file cut short
// or failing under the program gives a result, never a signal. Results:
//   open_input     ok; open_failed: cannot be opened or is not a regular
//                  file; io_error: a read failed; damaged
//   start          ok: found; not_found: nothing satisfies the relation;
//                  io_error
//   read_next      ok; no_more: no next record; io_error: the read failed
//   read_previous  ok; no_more: no previous record; io_error
//   a record read that no longer holds its key as its first name, or whose
//   calories are not digits (the file was changed after the open): damaged
//   a read after a start that found nothing: no_position until the next start
//   any operation but open_input while closed: not_open
// Position rules: after a read that returned record R, read_next returns the
// record after R and read_previous the one before it. A read that reports
// no_more leaves the position just past that end, so the read in the other
// direction returns the end record again and a further read in the same
// direction reports no_more again. After open_input, read_next returns the
// first record. After a successful start, read_next returns the record found
// and read_previous the one before it. start reads nothing into the record
// area; a failed read leaves the record area as it was.
class FoodDatabase {
public:
    explicit FoodDatabase(std::filesystem::path path, FileSystemOps ops = {});
    ~FoodDatabase();
    FoodDatabase(const FoodDatabase&) = delete;
    FoodDatabase& operator=(const FoodDatabase&) = delete;

    // Opening an open database reads the file again.
    FileResult open_input();
    FileResult close();
    // `key` is blank-filled to 32 characters; characters beyond the 32nd are cut.
    FileResult start(StartRelation relation, std::string_view key);
    FileResult read_next();
    FileResult read_previous();
    // Reads the last record, as a read_next that reached the end and a
    // read_previous after it would, in one read.
    FileResult read_last();
    // Calls `visit` with every record in key order, reading the file in
    // large blocks; the position and the record area stay as they are.
    // not_open while closed, io_error when a read fails and damaged when a
    // record is no longer sound (the file changed under us).
    FileResult for_each_record(const std::function<void(const FoodRecord&)>& visit) const;
    // The same for records `first` to `end` (from 0, `end` past the last
    // wanted, both cut to the records there are). It only reads the open
    // descriptor at given places, so threads may read parts at once.
    FileResult for_each_record(std::size_t first, std::size_t end,
                               const std::function<void(const FoodRecord&)>& visit) const;
    // Reads record `index` (from 0) into `record`, leaving the position and
    // the record area as they are: ok; no_more past the last record;
    // not_open, io_error, damaged as for_each_record.
    FileResult read_record(std::size_t index, FoodRecord& record) const;

    // Food n (1 to 16) of the record last read (all blank before the
    // first read): an empty entry is a food without a name.
    Food food(int n) const { return record_.food(n); }
    // The record area: the record last read, as the file holds it.
    const FoodRecord& record() const { return record_; }

    bool is_open() const { return open_; }
    std::size_t record_count() const { return static_cast<std::size_t>(count_); }
    const std::filesystem::path& path() const { return path_; }
    // Why the last open_input failed; empty after a successful one.
    const std::string& fault() const { return fault_; }

private:
    enum class Position { at, before_found, lost };

    FileResult read_at(std::ptrdiff_t index);
    FileResult check_file(std::size_t size);
    // The key of record `index` as the file holds it now.
    bool read_key(std::ptrdiff_t index, FoodKey& key);

    std::filesystem::path path_;
    FileSystemOps ops_;
    int fd_ = -1;  // the open file; records and keys are read from it as needed
    std::ptrdiff_t count_ = 0;
    FoodRecord record_;
    std::string fault_;
    bool open_ = false;
    Position position_ = Position::at;
    // With Position::at: the current record, -1 before the first, the
    // record count past the last. With Position::before_found: the record
    // the last start found.
    std::ptrdiff_t index_ = -1;
};

}  // namespace nutrilog
