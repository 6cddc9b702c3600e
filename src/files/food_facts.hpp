// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/food.hpp"
#include "files/nutrients.hpp"

namespace nutrilog {

class FoodDatabase;

// Facts about a food beyond its name and calories. They live in one companion
// file beside the food database (CALORIE.MSR beside CALORIE.DAT), built with
// it by nutrilog-mkdb and bound to it; the database itself keeps its format.
// Each kind of fact is one section of the file, read and written here, and
// one column of the food CSV (files/food_csv.hpp) whose text is read and
// written here too.

inline constexpr std::size_t kMeasureLabelWidth = 24;
inline constexpr std::size_t kMostMeasuresPerFood = 30;

// A household measure (a cup, a slice, a medium apple) with what one weighs.
struct Measure {
    std::string label;     // capitals, 1 to 24 printable characters, no '|' or '='
    long centigrams = 0;   // what one weighs, in hundredths of a gram
    friend bool operator==(const Measure&, const Measure&) = default;
};

// What one `measure` weighs in hundredths of an ounce, rounded half up.
long measure_ounces(const Measure& measure);

// Why `measure` cannot be stored: a label that is empty, too long, not
// printable ASCII, begins or ends with a blank, holds '|' or '=' or begins
// with a fraction; a weight that is not 0.01 to 99.99 ounces once rounded.
std::optional<std::string> measure_problem(const Measure& measure);

struct MeasureList {
    std::vector<Measure> measures;
    std::string error;  // empty when the whole text was read
};

// Reads the measures column of the food CSV: measures separated by '|', each
// "[COUNT ]LABEL=GRAMS", for example "1 cup=227 | 1/2 cup, chopped=75 |
// slice=28.5". COUNT (1 when left out) is a whole number, a decimal, a
// fraction or a whole number and a fraction ("1 1/2", read as the
// serving-size field reads it); GRAMS is what COUNT of them weigh, at most
// two decimals. The label is turned into capitals, its blanks run together,
// and the weight of one is stored, rounded half up to hundredths of a gram.
// Empty text is no measures. A label given twice, more than
// kMostMeasuresPerFood measures, any measure_problem, or a measure that
// weighs less than 0.01 ounces before rounding is an error.
MeasureList parse_measures(std::string_view text);

// The column text for `measures`, in the form parse_measures reads:
// "1 CUP=227 | 1 TBSP=14.2".
std::string format_measures(std::span<const Measure> measures);

// Everything the companion file knows of one food; empty for most foods.
struct FoodFacts {
    std::vector<Measure> measures;  // household measures, in their order
    Nutrients nutrients;            // per 100 g; unknown where empty

    bool empty() const { return measures.empty() && nutrients.empty(); }
    friend bool operator==(const FoodFacts&, const FoodFacts&) = default;
};

// A food with its facts: a food of the food CSV, or of a database with its
// companion file.
struct FoodWithFacts {
    Food food;
    FoodFacts facts;
    std::size_t line = 0;  // its line in the food CSV; 0 when it came from elsewhere
};

// Where the companion of the food database at `database` lives: the same
// path with the extension .MSR (CALORIE.DAT gives CALORIE.MSR).
std::filesystem::path facts_path_for(const std::filesystem::path& database);

// FNV-1a, 64 bits, fed in pieces: binds a facts file to the database it was
// built with.
class Fingerprint {
public:
    void add(std::string_view bytes);
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// The bytes of the facts file for `foods`, bound to the database image
// `database`. Foods without facts are left out; the rest are sorted by name
// in the database's key order.
//
// The file is a run of sections, one for each kind of fact that some food
// has, in a fixed order; a kind no food has is left out. A section is a
// header line and its lines, readable as text, each food's lines together
// and the foods in key order:
//   header  the section's magic, the database's size (12 digits) and
//           fingerprint (16 hex digits) and the count of the section's
//           lines (8 digits), separated by blanks, padded with blanks to
//           64 characters, LF
//   line    the food's name (32, blank-filled), the section's fields, LF
// The sections:
//   "NUTRILOG-MEASURES-1", one 65-byte line per measure: the label (24,
//           blank-filled), the grams of one right-aligned as digits, '.',
//           two digits (8). A food's measures keep their order.
//   "NUTRILOG-NUTRIENTS-1", one 183-byte line per food that has any
//           nutrient known: for each nutrient in the order of `Nutrient` a
//           field of 10, its thousandths per 100 g right-aligned as digits,
//           or 10 blanks where the amount is unknown.
// A file of measures alone is the measures file of earlier builds, byte for
// byte, so those files still read.
std::string food_facts_file_bytes(std::vector<FoodWithFacts> foods, std::string_view database);

// The pieces food_facts_file_bytes is made of, for a writer that hands the
// foods over one at a time in key order and writes the file as it goes:
// for each section in the order of FoodFactsFile::Section, when its count
// of lines is not 0, its header, then the lines of every food.
struct FoodFactsBinding {
    std::uint64_t database_size = 0;
    std::uint64_t fingerprint = 0;  // Fingerprint of the database's bytes
};
std::size_t food_facts_lines(std::size_t section, const FoodFacts& facts);
void append_food_facts_header(std::string& out, std::size_t section, const FoodFactsBinding& database,
                              std::size_t lines);
// `key` is the food's name blank-filled to 32 characters.
void append_food_facts_lines(std::string& out, std::size_t section, std::string_view key, const FoodFacts& facts);

// Whether the file at `path` begins like a facts file.
bool is_food_facts_file(const std::filesystem::path& path);

// The open facts file of one food database. `open` checks every section's
// header, that the sizes agree, and that the file belongs to the open
// `database`: its size and fingerprint are those of the records read
// through the database's own descriptor, so a database rebuilt at the same
// path while the program serves the old one is not taken for it. It then
// checks the lines of the measures section by streaming them (every field,
// the names in order, at most so many lines a food), since every serving
// reads them; the lines of a later section are checked the same way when
// that section is first read, so that a program that never shows them never
// pays for reading them. Anything wrong, at open or then, leaves the file
// closed with the reason in fault(), and the program then simply has no
// facts. A lookup is a binary search over one section's lines in place,
// reading one name per step.
class FoodFactsFile {
public:
    explicit FoodFactsFile(std::filesystem::path path);
    ~FoodFactsFile();
    FoodFactsFile(const FoodFactsFile&) = delete;
    FoodFactsFile& operator=(const FoodFactsFile&) = delete;

    bool open(const FoodDatabase& database);
    // Opens the food database at `database` for the check and binds to it.
    bool open(const std::filesystem::path& database);
    // Opens on the first call only, and answers later calls as that one
    // did: the program checks the file when a food's facts are first asked
    // for, so that it costs nothing at start-up.
    bool open_once(const FoodDatabase& database);
    // The same checks but the one of the database it belongs to: for binding
    // it anew to a database that was repaired.
    bool open_unbound();
    void close();
    bool is_open() const { return fd_ >= 0; }
    const std::string& fault() const { return fault_; }

    // The household measures of the food named `name` (blank fill optional),
    // in their order; none when the file is closed, the food has none, or a
    // read fails.
    std::vector<Measure> measures(std::string_view name) const;
    // The nutrients of the food named `name`; none known when the file is
    // closed, has no nutrient section, the food has none, or a read fails.
    Nutrients nutrients(std::string_view name) const;
    // All facts of the food named `name`.
    FoodFacts facts(std::string_view name) const;

    // The kinds of fact; each is one section of the file.
    enum class Section { measures, nutrients };
    static constexpr std::size_t kSections = 2;
    // Whether the open file has a section of `section`: a file of an older
    // build lacks the kinds added since.
    // The first call for a section checks its lines.
    bool has(Section section) const {
        return section_ready(section) && places_[static_cast<std::size_t>(section)].lines > 0;
    }

private:
    struct Place {
        std::size_t first_line = 0;  // the byte offset of its first line
        std::size_t lines = 0;       // 0 also when the file has no such section
        std::size_t first_line_number = 0;  // of the file, counting headers
        bool checked = false;        // its lines have been checked
    };

    bool open_checked(const FoodDatabase* database);
    // The headers, the sizes, the binding and the measures' lines.
    std::optional<std::string> check(int fd, std::size_t size, const FoodDatabase* database);
    // Every line of `section`, once: its fields, its names in order, at most
    // so many lines a food.
    std::optional<std::string> check_lines(int fd, Section section) const;
    // Whether the file is open with the lines of `section` checked, checking
    // them now if need be; damage closes the file with the reason in fault().
    bool section_ready(Section section) const;
    // The lines of `section` that belong to the food named `name`; empty
    // when there are none or a read fails.
    std::vector<std::string> lines_of(Section section, std::string_view name) const;

    std::filesystem::path path_;
    // A section's lines are checked when it is first read, through the
    // const lookups: what that finds is kept here.
    mutable int fd_ = -1;
    bool tried_ = false;  // open has been called
    mutable Place places_[kSections];
    mutable std::string fault_;
};

}  // namespace nutrilog
