// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/food_facts.hpp"

namespace nutrilog {

// The food CSV: the text form of a food list that nutrilog-mkdb builds the
// database and its facts file from, and that --dump gives back. Its columns
// are name and calories, then one column for each kind of fact in
// files/food_facts.hpp (today: measures).

// Something wrong with the input; line 0 when it concerns no single line.
struct Problem {
    std::size_t line = 0;
    std::string message;
};

struct FoodCsv {
    std::vector<FoodWithFacts> foods;  // each with its line
    std::vector<Problem> problems;
};

// Why `name` (already in capitals, as it will be stored) cannot be a food
// name: it must be 1 to 32 printable ASCII characters, neither beginning
// nor ending with a blank, and not begin with a saved meal's marker.
std::optional<std::string> food_name_problem(std::string_view name);

// Calories as the CSV and the database records hold them: digits only,
// leading zeros allowed, 0 to 9999.
std::optional<int> read_calories(std::string_view text);

struct FoodCsvColumn;

// The columns of one food CSV as its header gives them: the separator of
// its fields and the fact columns after name,calories.
class FoodCsvLayout {
public:
    char separator() const { return separator_; }
    std::size_t fact_columns() const { return columns_.size(); }
    // The facts that the fact fields of a food line (FoodCsvLine::fact_fields,
    // as they stand in the text) hold, read again.
    FoodFacts facts_of(std::string_view fact_fields) const;

private:
    friend class FoodCsvReader;
    char separator_ = ',';
    std::vector<const FoodCsvColumn*> columns_;  // in their order
};

// One food of the food CSV, as FoodCsvReader reads it. The views point into
// the text being read.
struct FoodCsvLine {
    std::size_t line = 0;          // its line number, from 1
    std::string_view name;         // in capitals: a valid food name
    int calories = 0;
    std::string_view fact_fields;  // what follows the calories' separator as written; empty without
    FoodFacts facts;               // what the fact fields hold
};

// Reads the food CSV: the header line "name,calories", optionally followed
// by fact columns ("name,calories,measures"), then one food per line. A line
// may leave out trailing fact fields. Fields follow RFC 4180 (a field holding
// a comma or a double quote is enclosed in double quotes, inner quotes
// doubled); lines end in LF or CR LF; blank lines are skipped. Names are
// turned into capitals. Every bad line is reported with its number.
//
// The reader works in place: each food's name is rewritten where its field
// stands (without its quotes, accented letters plain, in capitals) and
// viewed there, so that reading a large list copies no name. The rest of the
// text is left as it is, so the fact fields of a food can be read again
// later (`layout().facts_of`).
class FoodCsvReader {
public:
    explicit FoodCsvReader(std::span<char> text);

    // Reads on to the next food; false at the end of the text. Lines that
    // hold no food add their problems on the way.
    bool next();
    const FoodCsvLine& food() const { return food_; }
    const FoodCsvLayout& layout() const { return layout_; }
    // The problems of the lines read so far, in line order.
    std::vector<Problem>& problems() { return problems_; }

private:
    bool read_header(std::string_view line);
    bool read_food(std::span<char> line);

    std::span<char> rest_;
    std::size_t line_number_ = 0;
    bool header_seen_ = false;
    bool ended_ = false;
    FoodCsvLayout layout_;
    FoodCsvLine food_;
    std::vector<Problem> problems_;
    std::vector<std::string> unquoted_;  // fields whose inner quotes were undoubled, for this line
};

// The whole food CSV read with FoodCsvReader, each food with its own copy of
// its name and its facts.
FoodCsv parse_food_csv(std::string_view text);

// Appends `text` as one CSV field by RFC 4180: enclosed in double quotes
// when it holds a comma, a double quote or a line break, inner quotes
// doubled.
void append_csv_field(std::string& out, std::string_view text);

// The CSV for `foods` in the format parse_food_csv reads, with the column
// of each kind of fact that some food has.
std::string format_food_csv(std::span<const FoodWithFacts> foods);

}  // namespace nutrilog
