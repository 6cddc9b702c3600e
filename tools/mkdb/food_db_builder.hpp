// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.hpp"
#include "files/file_system_ops.hpp"
#include "files/food.hpp"
#include "files/food_csv.hpp"
#include "files/food_facts.hpp"
#include "files/food_record.hpp"

namespace nutrilog {

// `text` fit to be shown on a terminal: every byte that is not printable
// ASCII (a control byte, or one of 0x80 and above, which some terminals
// take as a control sequence) written as \xHH.
std::string shown_escaped(std::string_view text);

struct RecordSet {
    std::vector<FoodRecord> records;
    std::vector<Problem> problems;  // duplicates, or no foods at all
};

// Sorts the foods in key order and blocks them sixteen to a record, the
// last record filled up with empty entries (blank name, "0000"); each key
// is the name of its first entry. A name given twice is a problem.
RecordSet block_foods(std::vector<Food> foods);

// A problem for each food whose name an earlier food of `foods` has already,
// on the later food's CSV line.
std::vector<Problem> duplicate_names(std::span<const FoodWithFacts> foods);

// The foods of `records` in order, empty entries left out.
std::vector<Food> foods_of(std::span<const FoodRecord> records);

// The file image: the records back to back.
std::string database_bytes(std::span<const FoodRecord> records);

struct Repair {
    std::vector<FoodRecord> records;
    std::size_t kept = 0;        // foods in the rebuilt records
    std::size_t unreadable = 0;  // entries with a bad name or bad calories
    std::size_t duplicates = 0;  // entries whose name came earlier in the file
    std::size_t trailing_bytes = 0;  // bytes after the last whole record
};

// Rebuilds a damaged database image from every whole 608-byte block: keeps
// each entry whose name (turned into capitals) is a valid food name and
// whose calories are four digits, the first of each name only, and sorts
// and blocks them anew. Record keys and empty entries are not looked at.
Repair repair_database(std::string_view damaged);


// The nutrilog-mkdb command (its arguments without the program name):
//   FOODS.csv... CALORIE.DAT build the database from one or more CSV files,
//                            a later file's food replacing an earlier one's
//                            (facts and all). The files are read whole and
//                            their names viewed where they stand; one sort
//                            of small entries finds the names given twice
//                            and the foods replaced, and the database and
//                            its facts are written from it a piece at a time.
//   --dump CALORIE.DAT       print it back as CSV on `out`
//   --repair CALORIE.DAT     rebuild it from what is still readable
//   --help                   usage on `out`
// Returns the exit status: 0 ok, 1 bad input or failure, 2 usage.
// `ops` are the system calls the dump reads the database with and the build
// writes its files with.
int run_mkdb(std::span<const std::string_view> args, std::ostream& out, std::ostream& err,
             const FileSystemOps& ops = {});

}  // namespace nutrilog
