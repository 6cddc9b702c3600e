// SPDX-License-Identifier: MIT
#include "files/food_csv.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/plain_letters.hpp"
#include "base/text.hpp"
#include "files/food_record.hpp"
#include "files/meal_lines.hpp"

namespace nutrilog {
namespace {

bool is_blank_line(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

// A column of facts: its header name, how a field of it is read into a
// food's facts (an error, or empty), whether a food has anything for it and
// how that is written. A new kind of fact is one more entry here.
struct FoodCsvColumn {
    std::string_view header;
    std::string (*read)(std::string_view field, FoodFacts& facts);
    bool (*present)(const FoodFacts& facts);
    std::string (*write)(const FoodFacts& facts);
};

namespace {

// One nutrient's column: its amount per 100 g in the nutrient's unit.
template <Nutrient N>
constexpr FoodCsvColumn nutrient_column() {
    return {nutrient_info(N).column,
            [](std::string_view field, FoodFacts& facts) {
                NutrientAmount amount = read_nutrient_amount(N, field);
                facts.nutrients[N] = amount.thousandths;
                if (amount.error.empty()) return std::string();
                return "the column " + std::string(nutrient_info(N).column) + ": " + amount.error;
            },
            [](const FoodFacts& facts) { return facts.nutrients[N].has_value(); },
            [](const FoodFacts& facts) {
                return facts.nutrients[N] ? nutrient_amount_text(*facts.nutrients[N]) : std::string();
            }};
}

const FoodCsvColumn kFactColumns[] = {
    {"measures",
     [](std::string_view field, FoodFacts& facts) {
         MeasureList list = parse_measures(field);
         facts.measures = std::move(list.measures);
         return list.error;
     },
     [](const FoodFacts& facts) { return !facts.measures.empty(); },
     [](const FoodFacts& facts) { return format_measures(facts.measures); }},
    nutrient_column<Nutrient::protein>(),
    nutrient_column<Nutrient::fat>(),
    nutrient_column<Nutrient::saturated_fat>(),
    nutrient_column<Nutrient::trans_fat>(),
    nutrient_column<Nutrient::cholesterol>(),
    nutrient_column<Nutrient::sodium>(),
    nutrient_column<Nutrient::carbohydrate>(),
    nutrient_column<Nutrient::fiber>(),
    nutrient_column<Nutrient::sugars>(),
    nutrient_column<Nutrient::alcohol>(),
    nutrient_column<Nutrient::calcium>(),
    nutrient_column<Nutrient::iron>(),
    nutrient_column<Nutrient::potassium>(),
    nutrient_column<Nutrient::vitamin_d>(),
    nutrient_column<Nutrient::vitamin_c>(),
};
static_assert(std::size(kFactColumns) == 1 + kNutrientCount);

constexpr std::size_t kFixedColumns = 2;  // name, calories

// Fields a data line may hold: name, calories and one for each fact column.
constexpr std::size_t kMostFields = kFixedColumns + std::size(kFactColumns);

// One field of a line as it stands there: where it starts (its opening
// quote, if any) and where its text is (inside the quotes).
struct RawField {
    std::size_t start = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool doubled_quotes = false;  // its text holds "" for each double quote
};

// A line split into fields without changing it: the first fields where they
// stand, the count of them all, or why the line splits into no fields.
struct SplitLine {
    // One more than a line may hold, so that a header naming too many
    // columns still shows the first one too many.
    std::array<RawField, kMostFields + 1> kept;
    std::size_t count = 0;
    std::string_view error;
};

// Splits `line` at `separator` by RFC 4180: a field that begins with a
// double quote runs to the quote that closes it, inner quotes doubled; a
// field that does not holds no double quote at all.
void split_csv_line(std::string_view line, char separator, SplitLine& out) {
    out.count = 0;
    out.error = {};
    const std::size_t n = line.size();
    std::size_t i = 0;
    for (;;) {
        RawField field;
        field.start = i;
        if (i < n && line[i] == '"') {
            field.begin = ++i;
            for (;;) {
                const void* quote = i < n ? std::memchr(line.data() + i, '"', n - i) : nullptr;
                if (quote == nullptr) {
                    out.error = "a double-quoted field is not closed on its line";
                    return;
                }
                i = static_cast<std::size_t>(static_cast<const char*>(quote) - line.data());
                if (i + 1 < n && line[i + 1] == '"') {
                    field.doubled_quotes = true;
                    i += 2;
                    continue;
                }
                field.end = i++;
                break;
            }
            if (i < n && line[i] != separator) {
                out.error = "text follows the closing double quote of a field";
                return;
            }
        } else {
            field.begin = i;
            for (; i < n && line[i] != separator; ++i) {
                if (line[i] == '"') {
                    out.error = "a double quote in a field that is not enclosed in double quotes";
                    return;
                }
            }
            field.end = i;
        }
        if (out.count < out.kept.size()) out.kept[out.count] = field;
        ++out.count;
        if (i >= n) return;
        ++i;  // the separator
    }
}

// The text of a quoted field whose inner quotes are doubled, with each
// pair as one quote.
std::string undoubled(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '"') ++i;
    }
    return out;
}

// The text of field `f` of `line`: a view of the line, or, when its inner
// quotes are doubled, `scratch` holding it undoubled.
std::string_view field_text(std::string_view line, const RawField& f, std::string& scratch) {
    std::string_view text = line.substr(f.begin, f.end - f.begin);
    if (!f.doubled_quotes) return text;
    scratch = undoubled(text);
    return scratch;
}

struct CsvHeader {
    char separator = ',';
    std::vector<const FoodCsvColumn*> columns;  // the fact columns after name,calories, in their order
    std::string error;                          // a column that is unknown or given twice; empty when none
};

std::string known_columns() {
    std::string names = "name, calories";
    for (const FoodCsvColumn& column : kFactColumns) names += ", " + std::string(column.header);
    return names;
}

// The header line name,calories, then fact columns in any order, in any
// case, its fields quoted or not (as spreadsheets and data tools write
// them), and separated by commas, semicolons or tabs (as spreadsheets in
// many locales save "CSV"); the data lines are then read with the same
// separator. Nothing when it is no header that begins name,calories; a
// header that does but names a column that is unknown or given twice says
// which, so that no column is silently dropped.
std::optional<CsvHeader> read_csv_header(std::string_view line) {
    std::optional<CsvHeader> faulty;  // the first separator that gave name,calories
    SplitLine header;
    for (char separator : {',', ';', '\t'}) {
        split_csv_line(line, separator, header);
        if (!header.error.empty() || header.count < kFixedColumns) continue;
        const std::size_t kept = std::min(header.count, header.kept.size());
        std::vector<std::string> fields;
        std::vector<std::string> names;
        for (std::size_t i = 0; i < kept; ++i) {
            std::string scratch;
            fields.emplace_back(field_text(line, header.kept[i], scratch));
            std::string name(trim_blanks(fields.back()));
            for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            names.push_back(std::move(name));
        }
        if (names[0] != "name" || names[1] != "calories") continue;
        CsvHeader read{separator, {}, {}};
        for (std::size_t i = kFixedColumns; i < names.size() && read.error.empty(); ++i) {
            auto column = std::find_if(std::begin(kFactColumns), std::end(kFactColumns),
                                       [&](const FoodCsvColumn& c) { return c.header == names[i]; });
            if (column == std::end(kFactColumns))
                read.error = "the column \"" + std::string(trim_blanks(fields[i])) +
                             "\" is unknown; the columns are " + known_columns();
            else if (std::find(read.columns.begin(), read.columns.end(), column) != read.columns.end())
                read.error = "the column " + names[i] + " is given twice";
            else
                read.columns.push_back(column);
        }
        if (read.error.empty()) return read;
        if (!faulty) faulty = std::move(read);
    }
    return faulty;
}

std::string header_problem() {
    return "the first line must be the header name,calories, optionally followed by fact columns (" +
           known_columns() + "), its fields separated by commas, semicolons or tabs";
}

std::string field_count_problem(const std::vector<const FoodCsvColumn*>& columns, std::size_t found) {
    std::size_t most = kFixedColumns + columns.size();
    std::string message = "expected " + std::to_string(kFixedColumns);
    if (most == kFixedColumns + 1) message += " or " + std::to_string(most);
    if (most > kFixedColumns + 1) message += " to " + std::to_string(most);
    message += " fields, name";
    for (std::size_t i = 0; i + 1 < most; ++i) {
        std::string_view next = i == 0 ? "calories" : columns[i - 1]->header;
        message += (i + 2 == most ? " and " : ", ") + std::string(next);
    }
    return message + ", found " + std::to_string(found);
}

}  // namespace

namespace {

// What a name holds that no food name can: a character as it was written,
// or a byte that is no UTF-8 by its code.
std::string refused_character(std::string_view written) {
    if (written.size() > 1) return "the name holds \"" + std::string(written) + "\", which a food name cannot hold";
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(written.empty() ? 0 : written[0]));
    return std::string("the name holds a byte that is no UTF-8 character (") + hex + ")";
}

}  // namespace

std::optional<std::string> food_name_problem(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name.size() > kFoodNameWidth) {
        return "the name is longer than 32 characters (" + std::to_string(name.size()) + ")";
    }
    for (char c : name) {
        if (!is_printable_ascii(c)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(c));
            return std::string("the name holds a character that is not printable ASCII (") + hex + ")";
        }
    }
    if (is_blank_line(name)) return "the name is blank";
    if (name.front() == ' ') return "the name begins with a blank";
    if (name.back() == ' ') return "the name ends with a blank";
    // A saved meal's item line would then read back as the header of a meal.
    if (name.starts_with(kMealMarker)) return "the name begins with " + std::string(kMealMarker);
    return std::nullopt;
}

std::optional<int> read_calories(std::string_view text) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), is_digit)) return std::nullopt;
    std::size_t first = std::min(text.find_first_not_of('0'), text.size() - 1);
    text.remove_prefix(first);
    if (text.size() > 4) return std::nullopt;
    int value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    return value;
}

namespace {

// Whether a line holds nothing but blanks and tabs.
bool blank_line(std::string_view line) {
    return line.empty() || ((line[0] == ' ' || line[0] == '\t') && is_blank_line(line));
}

// Turns the name field `text` into the name a food holds, where it stands:
// accented letters as their plain capitals (never more bytes than they
// take), then capitals. Its new length, or what no food name can hold.
std::size_t plain_capitals_in_place(std::span<char> text, std::optional<std::string>& refused) {
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    std::size_t size = text.size();
    if (!ascii) {
        std::string written;
        const std::optional<std::string> plain = plain_ascii({text.data(), text.size()}, &written);
        if (!plain || plain->size() > text.size()) {
            refused = refused_character(written);
            return size;
        }
        std::memcpy(text.data(), plain->data(), plain->size());
        size = plain->size();
    }
    for (std::size_t i = 0; i < size; ++i) text[i] = to_capital(text[i]);
    return size;
}

// Whether `name` is a food name by a quick test that food_name_problem
// would pass: 1 to 32 printable characters, the first and last no blank
// and the first no '*' (as a saved meal's marker begins).
bool plainly_a_food_name(std::string_view name) {
    if (name.empty() || name.size() > kFoodNameWidth || name.front() == ' ' || name.front() == '*' ||
        name.back() == ' ')
        return false;
    unsigned outside = 0;
    for (char c : name) outside |= static_cast<unsigned char>(c) - 0x20U >= 0x5FU ? 1U : 0U;
    return outside == 0;
}

}  // namespace

FoodFacts FoodCsvLayout::facts_of(std::string_view fact_fields) const {
    FoodFacts facts;
    if (fact_fields.empty() && columns_.empty()) return facts;
    SplitLine split;
    split_csv_line(fact_fields, separator_, split);
    const std::size_t count = std::min({split.count, split.kept.size(), columns_.size()});
    std::string scratch;
    for (std::size_t i = 0; i < count; ++i) columns_[i]->read(field_text(fact_fields, split.kept[i], scratch), facts);
    return facts;
}

FoodCsvReader::FoodCsvReader(std::span<char> text) : rest_(text), unquoted_(kMostFields) {}

bool FoodCsvReader::next() {
    while (!rest_.empty()) {
        ++line_number_;
        char* begin = rest_.data();
        const auto* end = static_cast<char*>(std::memchr(begin, '\n', rest_.size()));
        std::size_t size = end != nullptr ? static_cast<std::size_t>(end - begin) : rest_.size();
        rest_ = rest_.subspan(end != nullptr ? size + 1 : size);
        if (size > 0 && begin[size - 1] == '\r') --size;
        std::span<char> line(begin, size);
        if (line_number_ == 1 && std::string_view(begin, size).starts_with("\xEF\xBB\xBF")) line = line.subspan(3);
        if (blank_line({line.data(), line.size()})) continue;
        if (!header_seen_) {
            header_seen_ = true;
            read_header({line.data(), line.size()});
            continue;
        }
        if (read_food(line)) return true;
    }
    if (!ended_) {
        ended_ = true;
        if (!header_seen_) problems_.push_back({0, "the file is empty: no header line name,calories"});
    }
    return false;
}

bool FoodCsvReader::read_header(std::string_view line) {
    std::optional<CsvHeader> read = read_csv_header(line);
    if (!read) {
        problems_.push_back({line_number_, header_problem()});  // the lines are read as name,calories
        return false;
    }
    layout_.separator_ = read->separator;
    if (!read->error.empty()) {
        problems_.push_back({line_number_, read->error});  // the lines are read as name,calories
        return false;
    }
    layout_.columns_ = std::move(read->columns);
    return true;
}

bool FoodCsvReader::read_food(std::span<char> span) {
    const std::string_view line(span.data(), span.size());
    SplitLine split;
    split_csv_line(line, layout_.separator_, split);
    if (!split.error.empty()) {
        problems_.push_back({line_number_, std::string(split.error)});
        return false;
    }
    if (split.count < kFixedColumns || split.count > kFixedColumns + layout_.columns_.size()) {
        problems_.push_back({line_number_, field_count_problem(layout_.columns_, split.count)});
        return false;
    }
    bool facts_read = true;
    if (!layout_.columns_.empty()) food_.facts = {};
    for (std::size_t i = kFixedColumns; i < split.count; ++i) {
        std::string error = layout_.columns_[i - kFixedColumns]->read(field_text(line, split.kept[i], unquoted_[i]),
                                                                      food_.facts);
        if (!error.empty()) {
            problems_.push_back({line_number_, std::move(error)});
            facts_read = false;
        }
    }
    // The name is rewritten where it stands: its quotes undoubled, then
    // accented letters taken as their plain capitals (CRÈME BRÛLÉE is CREME
    // BRULEE); any other character outside ASCII is named as written.
    const RawField& name_field = split.kept[0];
    std::size_t name_size = name_field.end - name_field.begin;
    char* name = span.data() + name_field.begin;
    if (name_field.doubled_quotes) {
        std::size_t to = 0;
        for (std::size_t from = 0; from < name_size; ++from, ++to) {
            name[to] = name[from];
            if (name[from] == '"') ++from;
        }
        name_size = to;
    }
    std::optional<std::string> name_problem;
    name_size = plain_capitals_in_place({name, name_size}, name_problem);
    if (!name_problem && !plainly_a_food_name({name, name_size})) name_problem = food_name_problem({name, name_size});
    const std::string_view calories_text = field_text(line, split.kept[1], unquoted_[1]);
    const std::optional<int> calories = read_calories(calories_text);
    if (name_problem) problems_.push_back({line_number_, std::move(*name_problem)});
    if (!calories) {
        problems_.push_back({line_number_, calories_text.empty()
                                               ? std::string("the calories are missing")
                                               : "the calories \"" + std::string(calories_text) +
                                                     "\" are not a whole number from 0 to 9999"});
    }
    if (name_problem || !calories || !facts_read) return false;
    food_.line = line_number_;
    food_.name = {name, name_size};
    food_.calories = *calories;
    food_.fact_fields = split.count > kFixedColumns ? line.substr(split.kept[kFixedColumns].start) : std::string_view{};
    return true;
}

FoodCsv parse_food_csv(std::string_view text) {
    FoodCsv list;
    std::string copy(text);
    FoodCsvReader reader(copy);
    while (reader.next()) {
        const FoodCsvLine& food = reader.food();
        list.foods.push_back({Food{std::string(food.name), food.calories, FoodSource::database}, food.facts, food.line});
    }
    list.problems = std::move(reader.problems());
    return list;
}

void append_csv_field(std::string& out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::string format_food_csv(std::span<const FoodWithFacts> foods) {
    std::vector<const FoodCsvColumn*> columns;
    for (const FoodCsvColumn& column : kFactColumns) {
        if (std::any_of(foods.begin(), foods.end(), [&](const FoodWithFacts& f) { return column.present(f.facts); }))
            columns.push_back(&column);
    }
    std::string out = "name,calories";
    for (const FoodCsvColumn* column : columns) out += "," + std::string(column->header);
    out += '\n';
    for (const FoodWithFacts& food : foods) {
        append_csv_field(out, food.food.name);
        out += ',';
        out += std::to_string(food.food.calories);
        for (const FoodCsvColumn* column : columns) {
            out += ',';
            append_csv_field(out, column->write(food.facts));
        }
        out += '\n';
    }
    return out;
}

}  // namespace nutrilog
