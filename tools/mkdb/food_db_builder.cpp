// SPDX-License-Identifier: MIT
#include "mkdb/food_db_builder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "base/command_line.hpp"
#include "base/text.hpp"
#include "files/food_database.hpp"
#include "files/food_facts.hpp"
#include "files/whole_file.hpp"
#include "mkdb/database_repair.hpp"
#include "mkdb/safe_write.hpp"

namespace nutrilog {
namespace {

constexpr std::size_t kProblemsShown = 20;
// What the build hands to a write at a time.
constexpr std::size_t kWriteChunk = std::size_t{1} << 20;

std::string quoted(std::string_view key_or_name) {
    return "\"" + std::string(trim_trailing_blanks(key_or_name.substr(0, kFoodNameWidth))) + "\"";
}

// --- The foods of the inputs, sorted once --------------------------------

// One food to build from: its name as it stands in the text of its input
// (a CSV read in place), its calories and its facts. Small, so that a sort
// of a million moves little; the first sixteen bytes of the key ride
// along, so that the names themselves are looked at only when two keys
// begin alike, and a short name never.
struct FoodEntry {
    std::uint64_t prefix[2] = {};  // the key's first sixteen bytes, big-endian
    std::uint64_t place = 0;       // name offset << 24 | name size << 16 | calories
    std::uint32_t text = 0;        // the input whose text holds the name
    std::uint32_t facts = 0;       // 1 + its place among the facts notes; 0 without facts
};

// The bytes of a key that ride in its entry.
constexpr std::size_t kPrefixSize = sizeof FoodEntry::prefix;

constexpr int kOffsetShift = 24;
constexpr std::uint64_t kMostOffset = (std::uint64_t{1} << (64 - kOffsetShift)) - 1;

// Where the fact fields of a food stand, and how many lines of each
// section of the facts file they give.
struct FactsNote {
    std::uint32_t text = 0;
    std::string_view fields;
    std::array<std::uint32_t, FoodFactsFile::kSections> lines{};
};

// A food whose name an earlier food of the same input has already.
struct GivenTwice {
    std::uint32_t text = 0;
    std::string_view name;
    std::size_t at = 0;       // the offset of its name in the text
    std::size_t earlier = 0;  // the offset of the earlier one's
};

// Eight bytes of the key of `name` from `from` on, big-endian: compared as
// numbers, they compare as the keys' bytes do.
std::uint64_t key_bytes(std::string_view name, std::size_t from) {
    std::uint64_t bytes = 0;
    for (std::size_t i = from; i < from + 8; ++i)
        bytes = bytes << 8 | static_cast<unsigned char>(i < name.size() ? name[i] : ' ');
    return bytes;
}

// Compares what follows the bytes of two names that ride in their entries
// as their keys would (blank-filled to 32, unsigned bytes).
int compare_key_tails(std::string_view a, std::string_view b) {
    if (a.size() <= kPrefixSize && b.size() <= kPrefixSize) return 0;
    a.remove_prefix(std::min(a.size(), kPrefixSize));
    b.remove_prefix(std::min(b.size(), kPrefixSize));
    const std::size_t both = std::min(a.size(), b.size());
    if (int order = std::memcmp(a.data(), b.data(), both); order != 0) return order;
    const std::string_view longer = a.size() > both ? a.substr(both) : b.substr(both);
    const int sign = a.size() > both ? 1 : -1;
    for (char c : longer)
        if (c != ' ') return static_cast<unsigned char>(c) > ' ' ? sign : -sign;
    return 0;
}

// The foods of one or more texts, each an entry that views its name where
// it stands. One sort by key (and, among equal keys, in the order given:
// input, then place in it) is all the build needs: a name given twice in
// one input and a food that a later input replaces then stand side by side.
class SortedFoods {
public:
    explicit SortedFoods(std::vector<std::string_view> texts) : texts_(std::move(texts)) {}

    void reserve(std::size_t foods) { entries_.reserve(foods); }

    // `name` lies in text `text`; its first 32 bytes make its key.
    void add(std::uint32_t text, std::string_view name, int calories, std::uint32_t facts = 0) {
        if (calories < 0 || calories > 9999)
            throw std::out_of_range("calories " + std::to_string(calories) + " are not 0 to 9999");
        const auto offset = static_cast<std::uint64_t>(name.data() - texts_[text].data());
        if (offset > kMostOffset) throw std::length_error("the food lists are too large");
        const std::uint64_t size = std::min(name.size(), kFoodNameWidth);
        entries_.push_back({{key_bytes(name, 0), key_bytes(name, 8)},
                            offset << kOffsetShift | size << 16 | static_cast<std::uint64_t>(calories), text, facts});
    }
    std::uint32_t add_facts(FactsNote note) {
        notes_.push_back(note);
        return static_cast<std::uint32_t>(notes_.size());
    }

    // Sorts the foods, then keeps the last of each name: the food of the
    // latest input. Gives back the names given twice within one input, and
    // sets replaced() to the names a later input gave again.
    std::vector<GivenTwice> sort_and_merge() {
        std::sort(entries_.begin(), entries_.end(), [this](const FoodEntry& a, const FoodEntry& b) {
            if (a.prefix[0] != b.prefix[0]) return a.prefix[0] < b.prefix[0];
            if (a.prefix[1] != b.prefix[1]) return a.prefix[1] < b.prefix[1];
            if (int order = compare_key_tails(name(a), name(b)); order != 0) return order < 0;
            return a.text != b.text ? a.text < b.text : a.place < b.place;
        });
        std::vector<GivenTwice> twice;
        std::size_t kept = 0;
        bool replacing = false;  // the run of one name so far spans inputs
        replaced_ = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const FoodEntry& e = entries_[i];
            if (i + 1 < entries_.size() && same_key(e, entries_[i + 1])) {
                const FoodEntry& next = entries_[i + 1];
                if (next.text == e.text) {
                    twice.push_back({e.text, name(next), offset(next), offset(e)});
                } else {
                    replacing = true;
                }
                continue;
            }
            if (replacing) ++replaced_;
            replacing = false;
            entries_[kept++] = e;
        }
        entries_.resize(kept);
        return twice;
    }

    std::size_t size() const { return entries_.size(); }
    std::size_t replaced() const { return replaced_; }
    std::size_t with_facts() const {
        return static_cast<std::size_t>(
            std::count_if(entries_.begin(), entries_.end(), [](const FoodEntry& e) { return e.facts != 0; }));
    }
    std::size_t record_count() const { return (entries_.size() + kFoodEntriesPerRecord - 1) / kFoodEntriesPerRecord; }

    // Appends record `r` of the foods in key order, sixteen to a record, the
    // last filled up with empty entries (blank name, "0000"); its key is the
    // name of its first entry.
    void append_record(std::string& out, std::size_t r) const {
        // The names of a record a few ahead are fetched meanwhile: in key
        // order they lie all over the texts.
        const std::size_t ahead = (r + 4) * kFoodEntriesPerRecord;
        for (std::size_t j = ahead; j < std::min(ahead + kFoodEntriesPerRecord, entries_.size()); ++j)
            __builtin_prefetch(texts_[entries_[j].text].data() + offset(entries_[j]));
        const std::size_t at = out.size();
        out.resize(at + kFoodRecordSize, ' ');
        char* record = out.data() + at;
        const std::size_t first = r * kFoodEntriesPerRecord;
        const std::string_view key = name(entries_[first]);
        std::memcpy(record, key.data(), key.size());
        for (std::size_t j = 0; j < kFoodEntriesPerRecord; ++j) {
            char* entry = record + kFoodNameWidth + j * kFoodEntryWidth;
            int calories = 0;
            if (first + j < entries_.size()) {
                const FoodEntry& e = entries_[first + j];
                const std::string_view food = name(e);
                std::memcpy(entry, food.data(), food.size());
                calories = static_cast<int>(e.place & 0xFFFF);
            }
            for (std::size_t d = kFoodCaloriesWidth; d-- > 0; calories /= 10)
                entry[kFoodNameWidth + d] = static_cast<char>('0' + calories % 10);
        }
    }

    // The foods with facts in key order: each one's key (its name
    // blank-filled to 32) and its note.
    template <typename Visit>
    void for_each_with_facts(Visit visit) const {
        for (const FoodEntry& e : entries_) {
            if (e.facts == 0) continue;
            visit(key_view(make_food_key(name(e))), notes_[e.facts - 1]);
        }
    }

    std::string_view name(const FoodEntry& e) const {
        return texts_[e.text].substr(offset(e), (e.place >> 16) & 0xFF);
    }

private:
    static std::size_t offset(const FoodEntry& e) { return static_cast<std::size_t>(e.place >> kOffsetShift); }
    bool same_key(const FoodEntry& a, const FoodEntry& b) const {
        return a.prefix[0] == b.prefix[0] && a.prefix[1] == b.prefix[1] && compare_key_tails(name(a), name(b)) == 0;
    }

    std::vector<std::string_view> texts_;
    std::vector<FoodEntry> entries_;
    std::vector<FactsNote> notes_;
    std::size_t replaced_ = 0;
};

// The line of each of the places `offsets` of `text`, counted in one pass.
std::vector<std::size_t> line_numbers(std::string_view text, std::vector<std::size_t> offsets) {
    std::sort(offsets.begin(), offsets.end());
    std::vector<std::size_t> lines;
    lines.reserve(offsets.size());
    std::size_t line = 1;
    std::size_t counted = 0;  // the newlines before it are in `line`
    for (std::size_t offset : offsets) {
        line += static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(counted),
                                                    text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
        counted = offset;
        lines.push_back(line);
    }
    return lines;
}

// The foods of the CSV texts of a build, read in place and sorted once.
struct BuildInput {
    explicit BuildInput(std::vector<std::string_view> texts) : foods(texts), problems(texts.size()) {}
    SortedFoods foods;
    std::vector<std::vector<Problem>> problems;  // of each text
    std::vector<FoodCsvLayout> layouts;          // of each text
};

// Reads every text (rewriting its names in place) and sorts the foods; the
// problems of each text are its bad lines and the names it gives twice.
void read_inputs(std::span<std::string> csv_texts, BuildInput& input) {
    std::size_t lines = 0;
    for (const std::string& text : csv_texts) lines += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    input.foods.reserve(lines);
    for (std::size_t t = 0; t < csv_texts.size(); ++t) {
        const auto text = static_cast<std::uint32_t>(t);
        FoodCsvReader reader(csv_texts[t]);
        while (reader.next()) {
            const FoodCsvLine& food = reader.food();
            std::uint32_t facts = 0;
            if (!food.facts.empty()) {
                FactsNote note{text, food.fact_fields, {}};
                for (std::size_t section = 0; section < FoodFactsFile::kSections; ++section)
                    note.lines[section] = static_cast<std::uint32_t>(food_facts_lines(section, food.facts));
                facts = input.foods.add_facts(note);
            }
            input.foods.add(text, food.name, food.calories, facts);
        }
        input.problems[t] = std::move(reader.problems());
        input.layouts.push_back(reader.layout());
    }
    // The names given twice, with their line numbers: the places of each
    // text counted in one pass over it.
    std::vector<GivenTwice> twice = input.foods.sort_and_merge();
    for (std::uint32_t text = 0; text < csv_texts.size(); ++text) {
        std::vector<std::size_t> places;
        for (const GivenTwice& name : twice) {
            if (name.text != text) continue;
            places.push_back(name.at);
            places.push_back(name.earlier);
        }
        if (places.empty()) continue;
        std::vector<std::size_t> lines = line_numbers(csv_texts[text], places);
        std::sort(places.begin(), places.end());
        auto line_of = [&](std::size_t place) {
            return lines[static_cast<std::size_t>(std::lower_bound(places.begin(), places.end(), place) - places.begin())];
        };
        for (const GivenTwice& name : twice) {
            if (name.text != text) continue;
            input.problems[text].push_back({line_of(name.at), quoted(name.name) + " is given twice, first on line " +
                                                                   std::to_string(line_of(name.earlier))});
        }
    }
}

void print_synopsis(std::ostream& to) {
    to << "Usage: nutrilog-mkdb FOODS.csv... CALORIE.DAT\n"
          "       nutrilog-mkdb --dump CALORIE.DAT\n"
          "       nutrilog-mkdb --repair CALORIE.DAT\n"
          "       nutrilog-mkdb -h | --help | --version\n"
          "Builds the food database from one or more CSV files, prints a database as\n"
          "CSV (--dump), or rebuilds a damaged one from what is still readable\n"
          "(--repair). --help shows the CSV format and the exit statuses, --version\n"
          "the version.\n";
}

void print_usage(std::ostream& to) {
    print_synopsis(to);
    to << "\n"
          "The CSV begins with the header line name,calories and holds one food a line:\n"
          "a name of 1 to 32 printable ASCII characters (a name holding a comma or a\n"
          "double quote is enclosed in double quotes, inner quotes doubled) and its\n"
          "calories, 0 to 9999. Names are stored in capitals and must be unique within\n"
          "a file. Given several files, a food of a later file replaces the food of the\n"
          "same name of an earlier one, so your own foods can add to or correct the\n"
          "bundled list: nutrilog-mkdb data/foods.csv my-foods.csv CALORIE.DAT\n"
          "The header may be quoted, and the fields may be separated by semicolons or\n"
          "tabs instead of commas, as spreadsheets save them; lines end in LF or CR LF.\n"
          "The dump's lines end in LF.\n"
          "\n"
          "With the header name,calories,measures a food may also have household\n"
          "measures in a third field: \"1 cup=227 | 1 tbsp=14.2 | 1/2 stick=56.5\", each\n"
          "a count (1 when left out), a name of up to 24 characters and the grams that\n"
          "many weigh. They go into CALORIE.MSR beside CALORIE.DAT (the same name with\n"
          "the extension .MSR), which NUTRILOG reads for F3 in the serving-size dialog.\n"
          "\n"
          "Exit status: 0 done, 1 bad input or failure, 2 wrong arguments.\n";
}

// Prints the problems of one input file, at most kProblemsShown of them,
// each as "nutrilog-mkdb: FILE:LINE: message". A message may quote the
// input, so what it holds is shown escaped.
void print_problems(const std::filesystem::path& csv_path, std::vector<Problem> problems, std::ostream& err) {
    std::stable_sort(problems.begin(), problems.end(),
                     [](const Problem& a, const Problem& b) { return a.line < b.line; });
    const std::string shown_path = shown_escaped(csv_path.string());
    for (std::size_t i = 0; i < problems.size() && i < kProblemsShown; ++i) {
        err << "nutrilog-mkdb: " << shown_path;
        if (problems[i].line > 0) err << ':' << problems[i].line;
        err << ": " << shown_escaped(problems[i].message) << '\n';
    }
    if (problems.size() > kProblemsShown) {
        err << "nutrilog-mkdb: " << shown_path << ": " << counted(problems.size() - kProblemsShown, "more problem", "more problems")
            << " not shown\n";
    }
}

// Why `db_path` cannot be written: its household-measures file, the same name
// with the extension .MSR, is the database itself (by name or by link).
std::optional<std::string> database_is_its_measures_file(const std::filesystem::path& db_path) {
    std::filesystem::path measures = facts_path_for(db_path);
    bool same = measures.lexically_normal() == db_path.lexically_normal();
    struct stat a {};
    struct stat b {};
    if (!same && ::stat(db_path.c_str(), &a) == 0 && ::stat(measures.c_str(), &b) == 0) {
        same = a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }
    if (!same) return std::nullopt;
    return "the database " + shown_escaped(db_path.string()) + " would also be its household-measures file " +
           shown_escaped(measures.string()) + " (the name with the extension .MSR)";
}

int build_command(std::span<const std::filesystem::path> csv_paths, const std::filesystem::path& db_path,
                  std::ostream& out, std::ostream& err, const FileSystemOps& ops) {
    if (std::optional<std::string> same = database_is_its_measures_file(db_path)) {
        err << "nutrilog-mkdb: " << *same << "; nothing written\n";
        return 1;
    }
    for (const std::filesystem::path& output : {db_path, facts_path_for(db_path)}) {
        if (std::optional<std::string> same = output_is_an_input(output, csv_paths)) {
            err << "nutrilog-mkdb: " << *same << "; nothing written\n";
            return 1;
        }
    }
    // Each input is read whole and kept: the foods' names are read in place
    // and viewed there until the files are written.
    std::vector<std::string> texts;
    texts.reserve(csv_paths.size());
    for (const std::filesystem::path& csv_path : csv_paths) {
        WholeFile csv = read_whole_file(csv_path);
        if (!csv.error.empty()) {
            // The problems of the files before it are still said.
            BuildInput read(std::vector<std::string_view>(texts.begin(), texts.end()));
            read_inputs(texts, read);
            for (std::size_t t = 0; t < texts.size(); ++t)
                if (!read.problems[t].empty()) print_problems(csv_paths[t], std::move(read.problems[t]), err);
            err << "nutrilog-mkdb: " << csv_path.string() << ": " << csv.error << '\n';
            return 1;
        }
        texts.push_back(std::move(csv.bytes));
    }
    BuildInput input(std::vector<std::string_view>(texts.begin(), texts.end()));
    read_inputs(texts, input);
    bool bad_input = false;
    for (std::size_t t = 0; t < texts.size(); ++t) {
        if (input.problems[t].empty()) continue;
        print_problems(csv_paths[t], std::move(input.problems[t]), err);
        bad_input = true;
    }
    const SortedFoods& foods = input.foods;
    if (foods.size() == 0 && !bad_input) {
        err << "nutrilog-mkdb: there are no foods\n";
        bad_input = true;
    }
    if (bad_input) {
        err << "nutrilog-mkdb: " << db_path.string() << " not written\n";
        return 1;
    }
    const std::size_t with_facts = foods.with_facts();
    // The database goes first: a failed write leaves the old database and
    // its facts as they were, still a pair. The facts follow; they name the
    // database they belong to, so when their write fails the old ones no
    // longer match and the program runs without facts rather than with wrong
    // ones. Without facts, an old facts file of ours is removed, once the new
    // database is in place. Both are written a piece at a time.
    Fingerprint print;
    std::uint64_t database_size = 0;
    auto write_database = [&](ContentWriter& file) {
        std::string chunk;
        chunk.reserve(kWriteChunk + kFoodRecordSize);
        auto hand_over = [&] {
            if (with_facts > 0) print.add(chunk);
            database_size += chunk.size();
            file.write(chunk);
            chunk.clear();
        };
        for (std::size_t r = 0; r < foods.record_count() && file.error() == 0; ++r) {
            foods.append_record(chunk, r);
            if (chunk.size() >= kWriteChunk) hand_over();
        }
        hand_over();
    };
    std::filesystem::path facts_path = facts_path_for(db_path);
    if (std::optional<std::string> error = write_file_atomically(db_path, write_database, ops)) {
        err << "nutrilog-mkdb: " << db_path.string() << ": " << *error << "; nothing written\n";
        return 1;
    }
    auto write_facts = [&](ContentWriter& file) {
        const FoodFactsBinding binding{database_size, print.value()};
        std::string chunk;
        for (std::size_t section = 0; section < FoodFactsFile::kSections && file.error() == 0; ++section) {
            std::size_t lines = 0;
            foods.for_each_with_facts([&](std::string_view, const FactsNote& note) { lines += note.lines[section]; });
            if (lines == 0) continue;
            append_food_facts_header(chunk, section, binding, lines);
            foods.for_each_with_facts([&](std::string_view key, const FactsNote& note) {
                if (note.lines[section] == 0 || file.error() != 0) return;
                append_food_facts_lines(chunk, section, key, input.layouts[note.text].facts_of(note.fields));
                if (chunk.size() < kWriteChunk) return;
                file.write(chunk);
                chunk.clear();
            });
        }
        file.write(chunk);
    };
    if (with_facts == 0) {
        if (is_food_facts_file(facts_path)) ::unlink(facts_path.c_str());
    } else if (std::optional<std::string> error = write_file_atomically(facts_path, write_facts, ops)) {
        err << "nutrilog-mkdb: " << facts_path.string() << ": " << *error << "; " << db_path.string()
            << " was written without its household measures\n";
        return 1;
    }
    out << "wrote " << db_path.string() << ": " << counted(foods.size(), "food", "foods") << " in "
        << counted(foods.record_count(), "record", "records");
    if (foods.replaced() > 0) {
        out << "; " << (foods.replaced() == 1 ? "1 of them replaces" : std::to_string(foods.replaced()) + " of them replace")
            << " a food of an earlier file";
    }
    out << '\n';
    if (with_facts > 0)
        out << "wrote " << facts_path.string() << ": household measures of " << counted(with_facts, "food", "foods")
            << '\n';
    return 0;
}

int dump_command(const std::filesystem::path& db_path, std::ostream& out, std::ostream& err,
                 const FileSystemOps& ops) {
    FoodDatabase db(db_path, ops);
    if (db.open_input() != FileResult::ok) {
        err << "nutrilog-mkdb: " << db_path.string() << ": " << db.fault() << '\n';
        return 1;
    }
    std::vector<FoodRecord> records;
    records.reserve(db.record_count());
    FileResult read;
    while ((read = db.read_next()) == FileResult::ok) records.push_back(db.record());
    // The facts of the database just read, not of whatever is at its path now.
    FoodFactsFile facts(facts_path_for(db_path));
    const bool with_facts = read == FileResult::no_more && facts.open(db);
    db.close();
    if (read != FileResult::no_more) {
        err << "nutrilog-mkdb: " << db_path.string() << ": a read failed after " << records.size()
            << " records (status " << status_code(read) << "); nothing dumped\n";
        return 1;
    }
    // The dump is a CSV that builds the same database again, and never puts a
    // control byte on the terminal: a name the builder would refuse is not
    // dumped at all.
    for (std::size_t r = 0; r < records.size(); ++r) {
        for (int n = 1; n <= kFoodEntriesPerRecord; ++n) {
            if (records[r].entry_is_empty(n)) continue;
            std::string_view name = trim_trailing_blanks(records[r].name(n));
            if (std::optional<std::string> problem = food_name_problem(name)) {
                err << "nutrilog-mkdb: " << shown_escaped(db_path.string()) << ": record " << r + 1 << ", entry " << n
                    << " \"" << shown_escaped(name) << "\": " << *problem
                    << "; nothing dumped (nutrilog-mkdb --repair drops such entries)\n";
                return 1;
            }
        }
    }
    std::vector<FoodWithFacts> foods;
    for (Food& food : foods_of(records)) {
        FoodFacts its = with_facts ? facts.facts(food.name) : FoodFacts{};
        foods.push_back({std::move(food), std::move(its)});
    }
    out << format_food_csv(foods);
    out.flush();
    if (!out.good()) {
        err << "nutrilog-mkdb: cannot write the dump\n";
        return 1;
    }
    return 0;
}

}  // namespace

std::string shown_escaped(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        if (is_printable_ascii(c)) {
            shown += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
            shown += hex;
        }
    }
    return shown;
}

RecordSet block_foods(std::vector<Food> foods) {
    RecordSet set;
    if (foods.empty()) {
        set.problems.push_back({0, "there are no foods"});
        return set;
    }
    std::string names;
    for (const Food& food : foods) names += food.name;
    SortedFoods sorted({names});
    sorted.reserve(foods.size());
    std::size_t at = 0;
    for (const Food& food : foods) {
        sorted.add(0, std::string_view(names).substr(at, food.name.size()), food.calories);
        at += food.name.size();
    }
    for (const GivenTwice& twice : sorted.sort_and_merge()) set.problems.push_back({0, quoted(twice.name) + " is given twice"});
    if (!set.problems.empty()) return set;
    std::string record;
    set.records.reserve(sorted.record_count());
    for (std::size_t r = 0; r < sorted.record_count(); ++r) {
        record.clear();
        sorted.append_record(record, r);
        set.records.push_back(FoodRecord::from_bytes(std::span<const char, kFoodRecordSize>(record.data(), kFoodRecordSize)));
    }
    return set;
}

std::vector<Problem> duplicate_names(std::span<const FoodWithFacts> foods) {
    // One byte between the names, so that each food starts at a place of its own.
    std::string names;
    std::vector<std::size_t> starts;  // of each food's name in `names`
    for (const FoodWithFacts& f : foods) {
        starts.push_back(names.size());
        names += f.food.name;
        names += '\n';
    }
    SortedFoods sorted({names});
    for (std::size_t i = 0; i < foods.size(); ++i)
        sorted.add(0, std::string_view(names).substr(starts[i], foods[i].food.name.size()), foods[i].food.calories);
    auto line_of = [&](std::size_t place) {
        return foods[static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), place) - starts.begin()) - 1].line;
    };
    std::vector<Problem> problems;
    for (const GivenTwice& twice : sorted.sort_and_merge()) {
        std::string message = quoted(twice.name) + " is given twice";
        if (const std::size_t earlier = line_of(twice.earlier); earlier > 0) message += ", first on line " + std::to_string(earlier);
        problems.push_back({line_of(twice.at), message});
    }
    return problems;
}

std::vector<Food> foods_of(std::span<const FoodRecord> records) {
    std::vector<Food> foods;
    for (const FoodRecord& record : records) {
        for (int n = 1; n <= kFoodEntriesPerRecord; ++n) {
            if (record.entry_is_empty(n)) continue;
            int calories = record.calories(n);
            foods.push_back({std::string(trim_trailing_blanks(record.name(n))), calories, FoodSource::database});
        }
    }
    return foods;
}

std::string database_bytes(std::span<const FoodRecord> records) {
    std::string bytes;
    bytes.reserve(records.size() * kFoodRecordSize);
    for (const FoodRecord& record : records) bytes.append(record.bytes().data(), kFoodRecordSize);
    return bytes;
}

Repair repair_database(std::string_view damaged) {
    RepairCollector collector;
    for (std::size_t at = 0; at + kFoodRecordSize <= damaged.size(); at += kFoodRecordSize) {
        collector.add_record(damaged.substr(at, kFoodRecordSize));
    }
    collector.add_trailing_bytes(damaged.size() % kFoodRecordSize);
    std::vector<RepairCollector::Kept> kept = collector.finish();
    Repair repair;
    repair.kept = kept.size();
    repair.unreadable = collector.unreadable();
    repair.duplicates = collector.duplicates();
    repair.trailing_bytes = collector.trailing_bytes();
    repair.records = block_kept(kept);
    return repair;
}

int run_mkdb(std::span<const std::string_view> args, std::ostream& out, std::ostream& err, const FileSystemOps& ops) {
    enum Option { kDump, kRepair, kHelp, kVersion };
    static constexpr OptionSpec kOptions[] = {
        {kDump, "dump", '\0', 1}, {kRepair, "repair", '\0', 1}, {kHelp, "help", 'h'}, {kVersion, "version"}};
    constexpr std::string_view kProgram = "nutrilog-mkdb";
    try {
        CommandLine line = parse_command_line(args, kOptions);
        if (!line.error.empty()) return report_usage_error(err, kProgram, line.error);
        const GivenOption* action = nullptr;  // --dump or --repair
        for (const GivenOption& option : line.options) {
            if (option.id == kHelp) {
                std::ostringstream text;
                print_usage(text);
                return write_info(out, err, kProgram, text.str());
            }
            if (option.id == kVersion)
                return write_info(out, err, kProgram, std::string(kProgram) + " " + NUTRILOG_VERSION + "\n");
            if (action != nullptr)
                return report_usage_error(err, kProgram, action->spelling + " and " + option.spelling +
                                                             " cannot go together");
            action = &option;
        }
        if (action != nullptr) {
            if (!line.operands.empty())
                return report_usage_error(err, kProgram, "extra operand '" + std::string(line.operands.front()) + "'");
            std::filesystem::path db(action->values.front());
            return action->id == kDump ? dump_command(db, out, err, ops)
                                        : repair_database_file(db, kProgram, out, err);
        }
        if (line.operands.size() < 2)
            return report_usage_error(err, kProgram,
                                      line.operands.empty() ? "missing FOODS.csv and CALORIE.DAT"
                                                            : "missing CALORIE.DAT after FOODS.csv");
        std::vector<std::filesystem::path> inputs(line.operands.begin(), line.operands.end() - 1);
        return build_command(inputs, std::filesystem::path(line.operands.back()), out, err, ops);
    } catch (const std::bad_alloc&) {
        err << kProgram << ": not enough memory\n";
        return 1;
    } catch (const std::exception& e) {
        err << kProgram << ": " << e.what() << '\n';
        return 1;
    }
}

}  // namespace nutrilog
