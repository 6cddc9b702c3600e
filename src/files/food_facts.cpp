// SPDX-License-Identifier: MIT
#include "files/food_facts.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/signals.hpp"
#include "base/text.hpp"
#include "fields/typed_amount.hpp"
#include "fields/weight_units.hpp"
#include "files/food_database.hpp"
#include "files/food_record.hpp"

namespace nutrilog {
namespace {

// Every section header is one 65-byte line; so is every measure line.
constexpr std::size_t kHeaderSize = 65;
constexpr std::size_t kGramsWidth = 8;
constexpr std::size_t kMeasureLineSize = kFoodNameWidth + kMeasureLabelWidth + kGramsWidth + 1;
static_assert(kMeasureLineSize == 65);
constexpr long kMostOunces = 9999;           // 99.99, what a serving holds
constexpr long kMostCentigrams = 9'999'999;  // what the grams field holds, 99999.99
constexpr std::size_t kLinesPerRead = 4096;  // lines checked per read

std::string capitals_with_single_blanks(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (!out.empty() && out.back() != ' ') out += ' ';
            continue;
        }
        out += to_capital(c);
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// A positive exact number: numerator / denominator.
struct Ratio {
    std::int64_t num = 0;
    std::int64_t den = 1;
};

// Digits with at most `decimals` after an optional point ("28", "14.2",
// ".5"), at most six whole digits.
std::optional<Ratio> read_decimal(std::string_view s, int decimals) {
    Ratio r;
    int whole = 0;
    int frac = -1;
    for (char c : s) {
        if (c == '.' && frac < 0) {
            frac = 0;
            continue;
        }
        if (!is_digit(c)) return std::nullopt;
        if (frac >= 0) {
            if (++frac > decimals) return std::nullopt;
            r.den *= 10;
        } else if (++whole > 6) {
            return std::nullopt;
        }
        r.num = r.num * 10 + (c - '0');
    }
    if (whole == 0 && frac <= 0) return std::nullopt;
    return r;
}

// Each number of a measure's count has at most this many digits, so that
// the weight of one is worked out exactly in 64 bits.
constexpr std::uint64_t kMostCountPart = 999'999;

// A fraction of the serving-size field's forms as a count, when it is one
// with a denominator and small enough parts.
std::optional<Ratio> fraction_count(std::string_view text) {
    std::optional<TypedFraction> f = read_fraction(text);
    if (!f || f->denominator == 0 || f->whole > kMostCountPart || f->numerator > kMostCountPart ||
        f->denominator > kMostCountPart)
        return std::nullopt;
    auto whole = static_cast<std::int64_t>(f->whole);
    auto num = static_cast<std::int64_t>(f->numerator);
    auto den = static_cast<std::int64_t>(f->denominator);
    return Ratio{whole * den + num, den};
}

// One word of a count: "3", "0.333" or "1/2".
std::optional<Ratio> read_count_token(std::string_view s) {
    if (s.find('/') == std::string_view::npos) return read_decimal(s, 4);
    if (s.find_first_not_of("0123456789/") != std::string_view::npos) return std::nullopt;
    return fraction_count(s);
}

struct Count {
    Ratio value{1, 1};
    std::string_view rest;  // the label that follows
    bool bad = false;       // it looks like a number but is none ("1/0", "1.2.3")
};

bool looks_numeric(std::string_view token) {
    return token.find_first_of("0123456789") != std::string_view::npos &&
           token.find_first_not_of("0123456789./") == std::string_view::npos;
}

// The count at the start of a measure, if any: a number, or a whole number
// followed by a proper fraction ("1 1/2 cup").
Count read_count(std::string_view text) {
    std::size_t end = text.find(' ');
    std::string_view word = text.substr(0, end);
    std::optional<Ratio> first = read_count_token(word);
    if (!first) return {Ratio{1, 1}, text, looks_numeric(word)};
    Count count{*first, end == std::string_view::npos ? std::string_view{} : trim_blanks(text.substr(end))};
    if (word.find_first_not_of("0123456789") != std::string_view::npos) return count;
    std::size_t next_end = count.rest.find(' ');
    std::string_view next = count.rest.substr(0, next_end);
    if (next.find('/') == std::string_view::npos || next.find_first_not_of("0123456789/") != std::string_view::npos)
        return count;
    std::string mixed = std::string(word) + " " + std::string(next);
    if (std::optional<Ratio> value = fraction_count(mixed); value && value->num - first->num * value->den < value->den) {
        count.value = *value;
        count.rest = next_end == std::string_view::npos ? std::string_view{} : trim_blanks(count.rest.substr(next_end));
    }
    return count;
}

std::string grams_text(long centigrams, bool fixed_decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld.%02ld", centigrams / 100, centigrams % 100);
    std::string s = buf;
    if (!fixed_decimals) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

bool is_printable(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return is_printable_ascii(c); });
}

// The quick tests of the check of a facts file, which runs them over every
// line: fixed lengths and no branch a byte, so that they run as wide as the
// processor allows. Whether the N bytes at `p` are all from ' ' to '~'.
template <std::size_t N>
bool printable_run(const char* p) {
    unsigned outside = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const auto u = static_cast<std::uint8_t>(p[i]);
        outside |= static_cast<std::uint8_t>(u - 0x20) >= 0x5F ? 1U : 0U;
    }
    return outside == 0;
}

// Whether the N bytes at `p` are all printable and none is '|', '=' or '/'.
template <std::size_t N>
bool plain_label_run(const char* p) {
    static constexpr auto kOdd = [] {
        std::array<std::uint8_t, 256> odd{};
        for (std::size_t c = 0; c < 256; ++c)
            odd[c] = c < 0x20 || c >= 0x7F || c == '|' || c == '=' || c == '/' ? 1 : 0;
        return odd;
    }();
    unsigned odd = 0;
    for (std::size_t i = 0; i < N; ++i) odd |= kOdd[static_cast<std::uint8_t>(p[i])];
    return odd == 0;
}

// The size and fingerprint of the open database's records, read through its
// own descriptor: what the program serves, whatever is at its path now.
std::optional<std::string> database_fingerprint(const FoodDatabase& database, std::uint64_t& size,
                                                std::uint64_t& hash) {
    if (!database.is_open()) return "the food database is not open";
    Fingerprint print;
    std::uint64_t done = 0;
    FileResult read = database.for_each_record([&](const FoodRecord& record) {
        print.add({record.bytes().data(), kFoodRecordSize});
        done += kFoodRecordSize;
    });
    if (read != FileResult::ok) return "the food database could not be read";
    size = done;
    hash = print.value();
    return std::nullopt;
}

struct Header {
    std::uint64_t database_size = 0;
    std::uint64_t hash = 0;
    std::size_t lines = 0;
};

std::string header_line(std::string_view magic, const Header& h) {
    char buf[kHeaderSize + 1];
    int n = std::snprintf(buf, sizeof buf, "%.*s %012" PRIu64 " %016" PRIx64 " %08zu", static_cast<int>(magic.size()),
                          magic.data(), h.database_size, h.hash, h.lines);
    std::string line(buf, static_cast<std::size_t>(n));
    line.resize(kHeaderSize - 1, ' ');
    return line + '\n';
}

// The magic of a header line and what it says, or nothing when the line is
// not a header written by header_line.
std::optional<std::pair<std::string, Header>> read_header(std::string_view line) {
    Header h;
    unsigned long long size = 0;
    unsigned long long hash = 0;
    char magic[32] = {};
    std::string text(line.substr(0, kHeaderSize - 1));
    if (std::sscanf(text.c_str(), "%31s %12llu %16llx %8zu", magic, &size, &hash, &h.lines) != 4) return std::nullopt;
    h.database_size = size;
    h.hash = hash;
    if (line.back() != '\n' || header_line(magic, h) != line) return std::nullopt;
    return std::pair<std::string, Header>{magic, h};
}

std::optional<long> read_grams_field(std::string_view field) {
    std::string_view digits = trim_blanks(field);
    if (digits.size() < 4 || digits[digits.size() - 3] != '.') return std::nullopt;
    long value = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i == digits.size() - 3) continue;
        if (!is_digit(digits[i])) return std::nullopt;
        value = value * 10 + (digits[i] - '0');
    }
    return value;
}

// --- The measures section -------------------------------------------------

// The fault of one measure line after its name, or nothing.
std::optional<std::string> measure_line_problem(std::string_view line) {
    std::string_view label = line.substr(kFoodNameWidth, kMeasureLabelWidth);
    std::optional<long> grams = read_grams_field(line.substr(kFoodNameWidth + kMeasureLabelWidth, kGramsWidth));
    if (!grams) return "the weight is not a number of grams";
    if (!is_printable(label)) return "the measure's name is not printable";
    if (std::optional<std::string> problem = measure_problem({std::string(trim_blanks(label)), *grams})) return problem;
    if (trim_blanks(label).size() != label.find_last_not_of(' ') + 1) return "the measure's name begins with a blank";
    return std::nullopt;
}

// Whether a measure line is plainly sound after its name, in a few steps
// and no allocation: a label that begins with a letter or digit and holds
// no blank at its start, no '|', '=' or '/', and a weight in range. A line
// this passes over is sound only when measure_line_problem says so.
bool measure_line_sound(std::string_view line) {
    const std::string_view label = line.substr(kFoodNameWidth, kMeasureLabelWidth);
    if (label[0] == ' ' || !plain_label_run<kMeasureLabelWidth>(label.data())) return false;
    // The grams: blanks, then at least one digit, '.', two digits.
    const std::string_view field = line.substr(kFoodNameWidth + kMeasureLabelWidth, kGramsWidth);
    if (field[kGramsWidth - 3] != '.' || !is_digit(field[kGramsWidth - 2]) || !is_digit(field[kGramsWidth - 1]))
        return false;
    long grams = (field[kGramsWidth - 2] - '0') * 10 + (field[kGramsWidth - 1] - '0');
    long scale = 100;
    std::size_t i = kGramsWidth - 3;
    for (; i > 0 && is_digit(field[i - 1]); --i, scale *= 10) grams += (field[i - 1] - '0') * scale;
    if (i == kGramsWidth - 3) return false;
    for (; i > 0; --i)
        if (field[i - 1] != ' ') return false;
    // The weights that round to 0.01 to 99.99 ounces, found once.
    static const std::pair<long, long> kSound = [] {
        const auto lowest_reaching = [](long ounces) {
            long low = 0;
            long high = kMostCentigrams + 1;
            while (low < high) {
                const long mid = low + (high - low) / 2;
                if (grams_to_ounces(mid, 100) >= ounces) {
                    high = mid;
                } else {
                    low = mid + 1;
                }
            }
            return low;
        };
        return std::pair<long, long>{lowest_reaching(1), std::min(kMostCentigrams, lowest_reaching(kMostOunces + 1) - 1)};
    }();
    return grams >= kSound.first && grams <= kSound.second;
}

void write_measure_lines(std::string& out, std::string_view key, const FoodFacts& facts) {
    for (const Measure& m : facts.measures) {
        out += key;
        std::string label = m.label;
        label.resize(kMeasureLabelWidth, ' ');
        out += label;
        std::string grams = grams_text(m.centigrams, true);
        out += std::string(kGramsWidth - std::min(kGramsWidth, grams.size()), ' ') + grams;
        out += '\n';
    }
}

// A line that open checked.
Measure read_measure_line(std::string_view line) {
    return {std::string(trim_blanks(line.substr(kFoodNameWidth, kMeasureLabelWidth))),
            read_grams_field(line.substr(kFoodNameWidth + kMeasureLabelWidth, kGramsWidth)).value_or(0)};
}

// --- The nutrients section ------------------------------------------------

constexpr std::size_t kNutrientWidth = 10;
constexpr std::size_t kNutrientLineSize = kFoodNameWidth + kNutrientCount * kNutrientWidth + 1;
static_assert(kNutrientLineSize == 183);

std::string_view nutrient_field(std::string_view line, std::size_t n) {
    return line.substr(kFoodNameWidth + n * kNutrientWidth, kNutrientWidth);
}

// A field of a line that open checked: blanks, or blanks and digits.
std::optional<long> read_nutrient_field(std::string_view field) {
    std::string_view digits = trim_blanks(field);
    if (digits.empty()) return std::nullopt;
    long value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

std::optional<std::string> nutrient_line_problem(std::string_view line) {
    for (const NutrientInfo& info : nutrient_table()) {
        std::string_view field = nutrient_field(line, static_cast<std::size_t>(info.nutrient));
        std::size_t first = field.find_first_not_of(' ');
        if (first == std::string_view::npos) continue;
        std::string_view digits = field.substr(first);
        if (!std::all_of(digits.begin(), digits.end(), is_digit) || digits.size() > 9 ||
            read_nutrient_field(field) > info.most_per_100g)
            return "the " + std::string(info.column) + " field is not an amount";
    }
    return std::nullopt;
}

// Whether a nutrient line is sound after its name, exactly as
// nutrient_line_problem finds it, in one pass over the fields without a
// call or an allocation: each field is blanks, or blanks and one to nine
// digits of at most the nutrient's most per 100 g.
bool nutrient_line_sound(std::string_view line) {
    const char* field = line.data() + kFoodNameWidth;
    for (std::size_t n = 0; n < kNutrientCount; ++n, field += kNutrientWidth) {
        std::size_t i = 0;
        while (i < kNutrientWidth && field[i] == ' ') ++i;
        if (i == kNutrientWidth) continue;
        if (i == 0) return false;  // ten digits, or no blank before them
        long value = 0;
        for (; i < kNutrientWidth; ++i) {
            const auto digit = static_cast<unsigned>(static_cast<unsigned char>(field[i])) - '0';
            if (digit > 9) return false;
            value = value * 10 + static_cast<long>(digit);
        }
        if (value > kNutrientTable[n].most_per_100g) return false;
    }
    return true;
}

void write_nutrient_line(std::string& out, std::string_view key, const FoodFacts& facts) {
    if (facts.nutrients.empty()) return;
    out += key;
    for (const std::optional<long>& amount : facts.nutrients.per_100g) {
        std::string digits = amount ? std::to_string(*amount) : std::string();
        out += std::string(kNutrientWidth - digits.size(), ' ') + digits;
    }
    out += '\n';
}

Nutrients read_nutrient_line(std::string_view line) {
    Nutrients nutrients;
    for (std::size_t n = 0; n < kNutrientCount; ++n) nutrients.per_100g[n] = read_nutrient_field(nutrient_field(line, n));
    return nutrients;
}

// --- The sections ---------------------------------------------------------

// How one section is laid out, checked and written. A new kind of fact is
// one more entry here (in the order the sections stand in the file).
struct SectionLayout {
    FoodFactsFile::Section section;
    std::string_view magic;
    std::size_t line_size;      // the name, the fields, LF
    std::size_t most_per_food;  // lines one food may have
    std::string_view lines_are; // what the lines are, for a message
    std::size_t (*line_count)(const FoodFacts& facts);
    void (*write_lines)(std::string& out, std::string_view key, const FoodFacts& facts);
    std::optional<std::string> (*line_problem)(std::string_view line);  // after the name
    // A quick test that passes only lines line_problem passes; open asks
    // line_problem only of the lines it does not pass.
    bool (*line_sound)(std::string_view line);
};

constexpr SectionLayout kSectionLayouts[] = {
    {FoodFactsFile::Section::measures, "NUTRILOG-MEASURES-1", kMeasureLineSize, kMostMeasuresPerFood, "measures",
     [](const FoodFacts& facts) { return facts.measures.size(); }, write_measure_lines, measure_line_problem,
     measure_line_sound},
    {FoodFactsFile::Section::nutrients, "NUTRILOG-NUTRIENTS-1", kNutrientLineSize, 1, "nutrient lines",
     [](const FoodFacts& facts) -> std::size_t { return facts.nutrients.empty() ? 0 : 1; }, write_nutrient_line,
     nutrient_line_problem, nutrient_line_sound},
};
static_assert(std::size(kSectionLayouts) == FoodFactsFile::kSections);

const SectionLayout& layout_of(FoodFactsFile::Section section) {
    return kSectionLayouts[static_cast<std::size_t>(section)];
}

}  // namespace

long measure_ounces(const Measure& measure) { return grams_to_ounces(measure.centigrams, 100); }

namespace {

std::string weight_out_of_range(const Measure& measure) {
    return "one " + measure.label + " weighs " + grams_text(measure.centigrams, false) +
           " g; a measure must weigh 0.01 to 99.99 ounces";
}

}  // namespace

std::optional<std::string> measure_problem(const Measure& measure) {
    const std::string& label = measure.label;
    if (label.empty()) return "a measure has no name";
    if (label.size() > kMeasureLabelWidth) {
        return "the measure \"" + label + "\" has a name longer than " + std::to_string(kMeasureLabelWidth) +
               " characters";
    }
    if (!is_printable(label)) return "a measure's name holds a character that is not printable ASCII";
    if (label.front() == ' ' || label.back() == ' ') return "the measure \"" + label + "\" begins or ends with a blank";
    if (label.find_first_of("|=") != std::string::npos) return "the measure \"" + label + "\" holds '|' or '='";
    // A measure is written back as "1 LABEL=grams"; a label that began with a
    // fraction would then be read as part of the count ("1 1/2 CUP").
    // Only a first word of digits and a '/' can be taken for part of a count.
    const std::string_view first_word = std::string_view(label).substr(0, label.find(' '));
    if (first_word.find('/') != std::string_view::npos &&
        first_word.find_first_not_of("0123456789/") == std::string_view::npos &&
        read_count("1 " + label).rest.size() != label.size())
        return "the measure \"" + label + "\" begins with a fraction";
    long ounces = measure.centigrams > kMostCentigrams ? kMostOunces + 1 : measure_ounces(measure);
    if (ounces < 1 || ounces > kMostOunces) return weight_out_of_range(measure);
    return std::nullopt;
}

MeasureList parse_measures(std::string_view text) {
    MeasureList list;
    if (trim_blanks(text).empty()) return list;
    while (true) {
        std::size_t bar = text.find('|');
        std::string item = capitals_with_single_blanks(text.substr(0, bar));
        std::size_t eq = item.rfind('=');
        if (eq == std::string::npos) {
            list.error = "the measure \"" + item + "\" has no \"=grams\"";
            return list;
        }
        std::string_view grams_text_view = trim_blanks(std::string_view(item).substr(eq + 1));
        std::optional<Ratio> grams = read_decimal(grams_text_view, 2);
        Count count = read_count(trim_blanks(std::string_view(item).substr(0, eq)));
        if (!grams) {
            list.error = "the weight of \"" + item + "\" is not a number of grams with at most two decimals";
            return list;
        }
        if (count.bad) {
            list.error = "the measure \"" + item + "\" does not begin with a count such as 2, 0.5, 1/2 or 1 1/2";
            return list;
        }
        if (count.value.num == 0) {
            list.error = "the measure \"" + item + "\" counts zero";
            return list;
        }
        // grams x 100 / count, in hundredths of a gram, rounded half up
        std::int64_t top = grams->num * 100 * count.value.den;
        std::int64_t bottom = grams->den * count.value.num;
        Measure measure{std::string(count.rest), static_cast<long>((2 * top + bottom) / (2 * bottom))};
        if (std::optional<std::string> problem = measure_problem(measure)) {
            list.error = *problem;
            return list;
        }
        // A new measure weighs at least a whole hundredth of an ounce as
        // weighed, not only as rounded: 0.28 g is 0.0099 oz (centigrams / 100
        // / 28.3495 < 0.01 oz exactly when centigrams x 10,000 < 283,495).
        // A facts file written before keeps what it has.
        if (static_cast<std::int64_t>(measure.centigrams) * 10'000 < kOunceInTenThousandthsOfAGram) {
            list.error = weight_out_of_range(measure);
            return list;
        }
        for (const Measure& earlier : list.measures) {
            if (earlier.label == measure.label) {
                list.error = "the measure " + measure.label + " is given twice";
                return list;
            }
        }
        list.measures.push_back(std::move(measure));
        if (list.measures.size() > kMostMeasuresPerFood) {
            list.error = "more than " + std::to_string(kMostMeasuresPerFood) + " measures";
            return list;
        }
        if (bar == std::string_view::npos) break;
        text.remove_prefix(bar + 1);
    }
    return list;
}

std::string format_measures(std::span<const Measure> measures) {
    std::string out;
    for (const Measure& m : measures) {
        if (!out.empty()) out += " | ";
        out += "1 " + m.label + "=" + grams_text(m.centigrams, false);
    }
    return out;
}

std::filesystem::path facts_path_for(const std::filesystem::path& database) {
    std::filesystem::path path = database;
    return path.replace_extension(".MSR");
}

void Fingerprint::add(std::string_view bytes) {
    for (unsigned char c : bytes) {
        hash_ ^= c;
        hash_ *= 0x100000001b3ULL;
    }
}

std::size_t food_facts_lines(std::size_t section, const FoodFacts& facts) {
    return kSectionLayouts[section].line_count(facts);
}

void append_food_facts_header(std::string& out, std::size_t section, const FoodFactsBinding& database,
                              std::size_t lines) {
    out += header_line(kSectionLayouts[section].magic, Header{database.database_size, database.fingerprint, lines});
}

void append_food_facts_lines(std::string& out, std::size_t section, std::string_view key, const FoodFacts& facts) {
    kSectionLayouts[section].write_lines(out, key, facts);
}

std::string food_facts_file_bytes(std::vector<FoodWithFacts> foods, std::string_view database) {
    std::erase_if(foods, [](const FoodWithFacts& f) { return f.facts.empty(); });
    std::vector<std::pair<FoodKey, const FoodFacts*>> keyed;
    keyed.reserve(foods.size());
    for (const FoodWithFacts& f : foods) keyed.emplace_back(make_food_key(f.food.name), &f.facts);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return compare_food_keys(key_view(a.first), key_view(b.first)) < 0;
    });
    Fingerprint print;
    print.add(database);
    const FoodFactsBinding binding{database.size(), print.value()};
    std::string out;
    for (std::size_t section = 0; section < FoodFactsFile::kSections; ++section) {
        std::size_t lines = 0;
        for (const auto& [key, facts] : keyed) lines += food_facts_lines(section, *facts);
        if (lines == 0) continue;
        out.reserve(out.size() + kHeaderSize + lines * kSectionLayouts[section].line_size);
        append_food_facts_header(out, section, binding, lines);
        for (const auto& [key, facts] : keyed) append_food_facts_lines(out, section, key_view(key), *facts);
    }
    return out;
}

bool is_food_facts_file(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    std::array<char, 32> start{};
    ssize_t n = ::pread(fd, start.data(), start.size(), 0);
    ::close(fd);
    std::string_view begins(start.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
    return std::any_of(std::begin(kSectionLayouts), std::end(kSectionLayouts),
                       [&](const SectionLayout& layout) { return begins.starts_with(layout.magic); });
}

FoodFactsFile::FoodFactsFile(std::filesystem::path path) : path_(std::move(path)) {}

FoodFactsFile::~FoodFactsFile() { close(); }

void FoodFactsFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    for (Place& place : places_) place = {};
}

bool FoodFactsFile::open(const FoodDatabase& database) { return open_checked(&database); }

bool FoodFactsFile::open(const std::filesystem::path& database) {
    FoodDatabase foods(database);
    if (foods.open_input() != FileResult::ok) {
        close();
        tried_ = true;
        fault_ = "the food database: " + foods.fault();
        return false;
    }
    return open(foods);
}

bool FoodFactsFile::open_unbound() { return open_checked(nullptr); }

bool FoodFactsFile::open_once(const FoodDatabase& database) { return tried_ ? is_open() : open(database); }

bool FoodFactsFile::open_checked(const FoodDatabase* database) {
    close();
    tried_ = true;
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        fault_ = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fault_ = "not a regular file";
        ::close(fd);
        return false;
    }
    if (std::optional<std::string> fault = check(fd, static_cast<std::size_t>(st.st_size), database)) {
        fault_ = std::move(*fault);
        for (Place& place : places_) place = {};
        ::close(fd);
        return false;
    }
    fault_.clear();
    fd_ = fd;
    return true;
}

namespace {

// Reads `want` bytes at `offset` of `fd` into `chunk`; nothing when the
// file ends before or a read fails.
std::optional<std::string_view> read_at(int fd, std::string& chunk, std::size_t offset, std::size_t want) {
    chunk.resize(want);
    std::size_t done = 0;
    while (done < want) {
        ssize_t n = ::pread(fd, chunk.data() + done, want - done, static_cast<off_t>(offset + done));
        if (n < 0 && retry_after_interruption()) continue;
        if (n <= 0) return std::nullopt;
        done += static_cast<std::size_t>(n);
    }
    return std::string_view(chunk.data(), want);
}

}  // namespace

std::optional<std::string> FoodFactsFile::check(int fd, std::size_t size, const FoodDatabase* database) {
    if (size < kHeaderSize) {
        return "the size, " + std::to_string(size) + " bytes, is not a whole number of " +
               std::to_string(kHeaderSize) + "-byte lines";
    }
    std::string chunk;
    std::optional<Header> bound;  // what the first header says of the database
    std::size_t offset = 0;
    std::size_t line_number = 1;  // of the file, counting headers
    std::size_t next_layout = 0;  // sections stand in the order of kSectionLayouts
    while (offset < size) {
        if (size - offset < kHeaderSize) {
            return "the size, " + std::to_string(size) + " bytes, does not end with a whole line";
        }
        std::optional<std::string_view> first = read_at(fd, chunk, offset, kHeaderSize);
        if (!first) return "cannot read line " + std::to_string(line_number);
        std::optional<std::pair<std::string, Header>> header = read_header(*first);
        if (!header) return line_number == 1 ? "the header is damaged" : "line " + std::to_string(line_number) + ": the section header is damaged";
        while (next_layout < FoodFactsFile::kSections && kSectionLayouts[next_layout].magic != header->first)
            ++next_layout;
        if (next_layout == FoodFactsFile::kSections)
            return "line " + std::to_string(line_number) + ": \"" + header->first +
                   "\" is no section this program knows, or is out of place";
        const SectionLayout& layout = kSectionLayouts[next_layout++];
        const Header& h = header->second;
        if (bound && (bound->database_size != h.database_size || bound->hash != h.hash))
            return "line " + std::to_string(line_number) + ": the sections were built with different databases";
        bound = h;
        offset += kHeaderSize;
        ++line_number;
        std::size_t rest = size - offset;
        if (h.lines > rest / layout.line_size) {
            if (rest % layout.line_size != 0)
                return "the size, " + std::to_string(size) + " bytes, is not a whole number of " +
                       std::to_string(layout.line_size) + "-byte lines";
            return "the header's count does not match the size";
        }
        places_[static_cast<std::size_t>(layout.section)] = Place{offset, h.lines, line_number, false};
        offset += h.lines * layout.line_size;
        line_number += h.lines;
    }
    if (bound && database != nullptr) {
        std::uint64_t db_size = 0;
        std::uint64_t db_hash = 0;
        if (std::optional<std::string> fault = database_fingerprint(*database, db_size, db_hash)) return fault;
        if (db_size != bound->database_size || db_hash != bound->hash) return "it was built with another food database";
    }
    // The measures, which every serving reads, are checked now; the lines
    // of a later section when it is first read.
    return check_lines(fd, Section::measures);
}

std::optional<std::string> FoodFactsFile::check_lines(int fd, Section section) const {
    Place& place = places_[static_cast<std::size_t>(section)];
    if (place.checked) return std::nullopt;
    const SectionLayout& layout = layout_of(section);
    std::string chunk;
    std::array<char, kFoodNameWidth> previous{};  // the name of the line before
    bool first_line = true;
    std::size_t run = 0;  // lines so far with that name
    for (std::size_t at = 0; at < place.lines; at += kLinesPerRead) {
        std::size_t count = std::min(kLinesPerRead, place.lines - at);
        std::optional<std::string_view> lines =
            read_at(fd, chunk, place.first_line + at * layout.line_size, count * layout.line_size);
        if (!lines) return "cannot read line " + std::to_string(place.first_line_number + at);
        for (std::size_t i = 0; i < count; ++i) {
            std::string_view line = lines->substr(i * layout.line_size, layout.line_size);
            auto where = [&] { return "line " + std::to_string(place.first_line_number + at + i) + ": "; };
            if (line.back() != '\n') return where() + "does not end with a line end";
            std::string_view name = line.substr(0, kFoodNameWidth);
            if (!printable_run<kFoodNameWidth>(name.data()) || name.front() == ' ')
                return where() + "the food name is not a name";
            if (!layout.line_sound(line)) {
                if (std::optional<std::string> problem = layout.line_problem(line)) return where() + *problem;
            }
            int order = first_line ? 1 : compare_food_keys(name, std::string_view(previous.data(), previous.size()));
            if (order < 0) return where() + "the names are out of order";
            run = order == 0 ? run + 1 : 1;
            if (run > layout.most_per_food)
                return where() + "more than " + std::to_string(layout.most_per_food) + " " + std::string(layout.lines_are) + " for one food";
            if (order != 0) std::copy(name.begin(), name.end(), previous.begin());
            first_line = false;
        }
    }
    place.checked = true;
    return std::nullopt;
}

bool FoodFactsFile::section_ready(Section section) const {
    if (fd_ < 0) return false;
    if (std::optional<std::string> fault = check_lines(fd_, section)) {
        // A damaged section turns the whole file off, as at open.
        fault_ = std::move(*fault);
        ::close(fd_);
        fd_ = -1;
        for (Place& place : places_) place = {};
        return false;
    }
    return true;
}

std::vector<std::string> FoodFactsFile::lines_of(Section section, std::string_view name) const {
    std::vector<std::string> found;
    if (!section_ready(section)) return found;
    const Place& place = places_[static_cast<std::size_t>(section)];
    const SectionLayout& layout = layout_of(section);
    if (place.lines == 0) return found;
    FoodKey key = make_food_key(name);
    // The first line whose name is not less than the key.
    std::size_t low = 0;
    std::size_t high = place.lines;
    std::array<char, kFoodNameWidth> probe;
    while (low < high) {
        std::size_t mid = low + (high - low) / 2;
        auto offset = static_cast<off_t>(place.first_line + mid * layout.line_size);
        if (::pread(fd_, probe.data(), probe.size(), offset) != static_cast<ssize_t>(probe.size())) return found;
        if (compare_food_keys(std::string_view(probe.data(), probe.size()), key_view(key)) < 0) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    std::size_t count = std::min(layout.most_per_food, place.lines - low);
    std::string block(count * layout.line_size, '\0');
    auto offset = static_cast<off_t>(place.first_line + low * layout.line_size);
    if (count == 0 || ::pread(fd_, block.data(), block.size(), offset) != static_cast<ssize_t>(block.size())) {
        return found;
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::string_view line = std::string_view(block).substr(i * layout.line_size, layout.line_size);
        if (line.substr(0, kFoodNameWidth) != key_view(key)) break;
        if (line.back() != '\n' || layout.line_problem(line)) return {};  // changed under us
        found.emplace_back(line);
    }
    return found;
}

std::vector<Measure> FoodFactsFile::measures(std::string_view name) const {
    std::vector<Measure> measures;
    for (const std::string& line : lines_of(Section::measures, name)) measures.push_back(read_measure_line(line));
    return measures;
}

Nutrients FoodFactsFile::nutrients(std::string_view name) const {
    std::vector<std::string> lines = lines_of(Section::nutrients, name);
    return lines.empty() ? Nutrients{} : read_nutrient_line(lines.front());
}

FoodFacts FoodFactsFile::facts(std::string_view name) const { return {measures(name), nutrients(name)}; }

}  // namespace nutrilog
