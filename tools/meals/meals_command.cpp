// SPDX-License-Identifier: MIT
#include "meals/meals_command.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <istream>
#include <ostream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/clock.hpp"
#include "base/command_line.hpp"
#include "base/cp437.hpp"
#include "base/text.hpp"
#include "files/meal_file.hpp"
#include "history/bar_chart.hpp"
#include "files/calendar.hpp"
#include "history/daily_totals.hpp"
#include "history/day_indexed_scan.hpp"
#include "history/saved_meals.hpp"
#include "history/meal_deletion.hpp"
#include "files/food_csv.hpp"
#include "files/food_database.hpp"
#include "files/food_facts.hpp"
#include "files/food_record.hpp"
#include "files/nutrients.hpp"
#include "fields/weight_units.hpp"

namespace nutrilog {

namespace {

constexpr std::string_view kProgram = "nutrilog-meals";
constexpr long kMaxFoodCalories = 9999;
// Far beyond any real use, and small enough that no date or bar
// arithmetic can overflow.
constexpr long kMostDays = 100000;
constexpr long kMostGoal = 99999;
constexpr long kMostMeal = 1000000000;
// The most threads that read pieces of a file side by side.
constexpr std::size_t kMostPieces = 8;
// A piece of the table's reading hands its days over this many at a time.
constexpr std::size_t kDaysHandedOver = 512;
// The rows of at most so many pieces of the CSV and JSON export are held
// ahead of the output: enough that the threads seldom wait for the piece the
// output waits for. Their pieces are a quarter of the table's, so that what
// a piece holds until it is written (its meals as read, its rows) is a few
// hundred kilobytes, and what all of them hold some megabytes, taken from
// the system once and reused from piece to piece.
constexpr std::size_t kPiecesAhead = 24;

constexpr std::string_view kUsage =
    "Usage: nutrilog-meals [OPTIONS] [FILE]\n"
    "Daily calorie totals of the meals saved in FILE (- reads standard input).\n"
    "Without FILE, the diary NUTRILOG saves to: MEALS.TXT in the current directory\n"
    "when it holds a CALORIE.DAT or a MEALS.TXT of its own, else in\n"
    "$XDG_DATA_HOME/nutrilog (by default ~/.local/share/nutrilog); here that is\n"
    "  %s\n"
    "\n"
    "  --from DATE      only the days from DATE on (YYYY-MM-DD)\n"
    "  --to DATE        only the days up to DATE (YYYY-MM-DD)\n"
    "  --days N         only the last N days, today included\n"
    "  --goal N         each day against a goal of N calories\n"
    "  --chart          the days as a bar chart as wide as the terminal\n"
    "  --ascii          draw the chart with # only\n"
    "  --csv            every saved item as CSV: date,time,meal,food,ounces,calories\n"
    "                   (lines end in LF, as in every CSV the tools write)\n"
    "  --json           the same rows as a JSON array\n"
    "  --recipe N NAME  saved meal N as a food row NAME,CALORIES_PER_OUNCE,MEASURES\n"
    "                   for nutrilog-mkdb, its measure 1 SERVING the whole meal\n"
    "  --nutrients      add the nutrients of each item's food, found by its exact\n"
    "                   name in the food database: per day in the table (with the\n"
    "                   share of the calories matched), per item in --csv and\n"
    "                   --json, per 100 g in the --recipe row (with its header)\n"
    "  --db FILE        the food database for --nutrients (by default CALORIE.DAT\n"
    "                   where NUTRILOG finds it)\n"
    "  --delete N       take saved meal N (as the table and --recipe count them) out\n"
    "                   of FILE, after showing it and asking; the previous file is\n"
    "                   kept as MEALS.BAK beside it\n"
    "  --yes            delete without asking\n"
    "  -h, --help       show this help\n"
    "  --version        show the version\n";

enum class Output { table, chart, csv, json, recipe };

struct Request {
    Output output = Output::table;
    bool output_chosen = false;
    std::optional<CalendarDate> from;
    std::optional<CalendarDate> to;
    std::optional<long> days;
    std::optional<long> goal;
    bool ascii = false;
    long recipe_meal = 0;
    std::string recipe_name;
    bool nutrients = false;
    std::optional<std::filesystem::path> database;  // --db
    std::optional<std::filesystem::path> file;  // the meal file of the environment when not given
    bool from_stdin = false;                    // FILE is "-"
    bool help = false;
    bool version = false;
    long delete_meal = 0;  // --delete N; 0 for none
    bool yes = false;
};

struct UsageError {
    std::string message;
};

std::optional<long> parse_count(std::string_view text, long most) {
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 1 || value > most) return std::nullopt;
    return value;
}

void choose_output(Request& request, Output output, std::string_view option) {
    if (request.output_chosen && request.output != output)
        throw UsageError{std::string(option) + " cannot go with another of --chart, --csv, --json and --recipe"};
    request.output = output;
    request.output_chosen = true;
}

CalendarDate date_value(std::string_view option, std::string_view text) {
    std::optional<CalendarDate> date = parse_iso_date(text);
    if (!date) throw UsageError{std::string(option) + ": \"" + std::string(text) + "\" is not a date YYYY-MM-DD"};
    return *date;
}

// A whole number from 1 to `most`.
long count_value(std::string_view option, std::string_view text, long most) {
    std::optional<long> count = parse_count(text, most);
    if (!count)
        throw UsageError{std::string(option) + ": \"" + std::string(text) + "\" is not a whole number from 1 to " +
                         std::to_string(most)};
    return *count;
}

enum OptionId {
    kFrom, kTo, kDays, kGoal, kChart, kAscii, kCsv, kJson, kRecipe, kNutrients, kDb, kDelete, kYes, kHelp, kVersion
};

constexpr OptionSpec kOptions[] = {
    {kFrom, "from", '\0', 1}, {kTo, "to", '\0', 1},     {kDays, "days", '\0', 1},
    {kGoal, "goal", '\0', 1}, {kChart, "chart"},         {kAscii, "ascii"},
    {kCsv, "csv"},            {kJson, "json"},           {kRecipe, "recipe", '\0', 2},
    {kNutrients, "nutrients"}, {kDb, "db", '\0', 1},
    {kDelete, "delete", '\0', 1}, {kYes, "yes", 'y'},
    {kHelp, "help", 'h'},     {kVersion, "version"},
};

Request parse_request(std::span<const std::string_view> args) {
    Request request;
    CommandLine line = parse_command_line(args, kOptions);
    if (!line.error.empty()) throw UsageError{line.error};
    if (!line.operands.empty()) {
        if (line.operands.front() == "-")
            request.from_stdin = true;
        else
            request.file = std::filesystem::path(std::string(line.operands.front()));
    }
    for (const GivenOption& given : line.options) {
        const std::string& option = given.spelling;
        switch (given.id) {
            case kHelp: request.help = true; break;
            case kVersion: request.version = true; break;
            case kDelete: request.delete_meal = count_value(option, given.values[0], kMostMeal); break;
            case kYes: request.yes = true; break;
            case kFrom: request.from = date_value(option, given.values[0]); break;
            case kTo: request.to = date_value(option, given.values[0]); break;
            case kDays: request.days = count_value(option, given.values[0], kMostDays); break;
            case kGoal: request.goal = count_value(option, given.values[0], kMostGoal); break;
            case kChart: choose_output(request, Output::chart, option); break;
            case kAscii: request.ascii = true; break;
            case kNutrients: request.nutrients = true; break;
            case kDb:
                if (given.values[0].empty()) throw UsageError{option + ": the file name is empty"};
                request.database = std::filesystem::path(std::string(given.values[0]));
                break;
            case kCsv: choose_output(request, Output::csv, option); break;
            case kJson: choose_output(request, Output::json, option); break;
            case kRecipe:
                choose_output(request, Output::recipe, option);
                request.recipe_meal = count_value(option, given.values[0], kMostMeal);
                request.recipe_name = to_capitals(given.values[1]);
                if (std::optional<std::string> problem = food_name_problem(request.recipe_name))
                    throw UsageError{"--recipe: " + *problem};
                break;
        }
    }
    // --help and --version answer whatever else is given.
    if (request.help || request.version) return request;
    if (line.operands.size() > 1) throw UsageError{"extra operand '" + std::string(line.operands[1]) + "'"};
    if (request.days && (request.from || request.to)) throw UsageError{"--days cannot go with --from or --to"};
    if (request.from && request.to && *request.to < *request.from)
        throw UsageError{"--from " + format_iso_date(*request.from) + " is after --to " + format_iso_date(*request.to)};
    bool chooses_days = request.days || request.from || request.to;
    if (request.output == Output::recipe && (chooses_days || request.goal))
        throw UsageError{"--recipe takes no days and no goal"};
    if ((request.output == Output::csv || request.output == Output::json) && request.goal)
        throw UsageError{"--goal goes with the table or --chart"};
    if (request.nutrients && request.output == Output::chart)
        throw UsageError{"--nutrients goes with the table, --csv, --json or --recipe"};
    if (request.database && !request.nutrients) throw UsageError{"--db goes with --nutrients"};
    if (request.delete_meal != 0 && (chooses_days || request.goal || request.output_chosen || request.nutrients ||
                                     request.ascii))
        throw UsageError{"--delete takes no other option but --yes"};
    if (request.yes && request.delete_meal == 0) throw UsageError{"--yes goes with --delete"};
    if (request.delete_meal != 0 && request.from_stdin) throw UsageError{"--delete needs a file, not standard input"};
    return request;
}

DayRange range_of(const Request& request, const Clock& clock) {
    if (!request.days) return {request.from, request.to};
    DateTime now = clock.now();
    CalendarDate today{now.year, now.month, now.day};
    return {date_of_day_number(day_number(today) - (*request.days - 1)), today};
}

std::string signed_difference(long value) { return value > 0 ? "+" + std::to_string(value) : std::to_string(value); }

// The output is gathered in pieces of about this size, each written at once.
constexpr std::size_t kOutputPiece = 64 * 1024;

// `text` right-aligned in `width` columns, as printf's %*s puts it.
void append_right(std::string& out, std::string_view text, std::size_t width) {
    if (text.size() < width) out.append(width - text.size(), ' ');
    out += text;
}

// `value` right-aligned in `width` columns, as printf's %*ld puts it.
void append_right(std::string& out, long value, std::size_t width) {
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    append_right(out, std::string_view(digits, static_cast<std::size_t>(end - digits)), width);
}

void append_two_digits(std::string& out, int value) {
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

// YYYY-MM-DD, as format_iso_date writes it, without a string of its own.
void append_iso_date(std::string& out, CalendarDate date) {
    if (date.year < 0) {
        out += format_iso_date(date);
        return;
    }
    const int year = date.year % 10000;
    append_two_digits(out, year / 100);
    append_two_digits(out, year % 100);
    out += '-';
    append_two_digits(out, date.month % 100);
    out += '-';
    append_two_digits(out, date.day % 100);
}

std::string summary_line(const HistorySummary& summary, std::optional<long> goal) {
    std::string line = counted(summary.days, "day", "days") + ", " + std::to_string(summary.calories) + " calories, " +
                       std::to_string(summary.average) + " a day";
    if (goal) {
        line += "; goal " + std::to_string(*goal) + ": " + counted(summary.over_goal, "day", "days") + " over, " +
                std::to_string(summary.under_goal) + " under";
    }
    return line;
}

// What the table's nutrient columns come from: the nutrients of a day by
// its day number (none for a day without meals), and the days that cut the
// table's rows into runs formatted side by side, each the first day of a
// run after the first, in date order (none: one run).
struct DayNutrients {
    std::function<NutrientTotals(long day_number)> of_day;
    std::vector<CalendarDate> run_starts;
};

// The columns --nutrients adds to the table, in the order of a label.
struct TableNutrient {
    Nutrient nutrient;
    const char* heading;
};
constexpr TableNutrient kTableNutrients[] = {
    {Nutrient::fat, "FAT_G"},         {Nutrient::saturated_fat, "SAT_FAT_G"}, {Nutrient::carbohydrate, "CARBS_G"},
    {Nutrient::fiber, "FIBER_G"},     {Nutrient::sugars, "SUGARS_G"},         {Nutrient::protein, "PROTEIN_G"},
    {Nutrient::sodium, "SODIUM_MG"},
};
constexpr std::size_t kTableColumns = std::size(kTableNutrients);

// A nutrient's cell of the table, right-aligned in 9 columns at `at`: the
// day's total as the label rounds it ("52.3", "2301"), without its unit and
// thousands commas, ">=" before it when some item of the day has no figure
// for it. Returns where the cell ends.
char* put_table_amount(char* at, const NutrientTotals& day, Nutrient n) {
    const long thousandths = day.total(n);
    char text[48];
    char* end = text;
    if (day.at_least(n)) {
        *end++ = '>';
        *end++ = '=';
    }
    if (thousandths < 0) {
        std::string label = label_amount_text(n, thousandths);
        label = label.substr(0, label.rfind(' '));
        std::erase(label, ',');
        end = std::copy_n(label.begin(), std::min(label.size(), static_cast<std::size_t>(text + sizeof text - end)), end);
    } else if (nutrient_info(n).decimals == 0) {
        end = std::to_chars(end, text + sizeof text, (thousandths + 500) / 1000).ptr;
    } else {
        const long tenths = (thousandths + 50) / 100;
        end = std::to_chars(end, text + sizeof text, tenths / 10).ptr;
        *end++ = '.';
        *end++ = static_cast<char>('0' + tenths % 10);
    }
    const auto size = static_cast<std::size_t>(end - text);
    if (size < 9) at = std::fill_n(at, 9 - size, ' ');
    return std::copy(text, end, at);
}

// One day's row of the table onto `row`; whether some nutrient total of it
// is marked ">=".
bool append_table_row(std::string& row, const DayTotal& day, std::optional<long> goal, const DayNutrients* nutrients) {
    const std::size_t start = row.size();
    append_iso_date(row, day.date);
    row.append(start + 10 > row.size() ? start + 10 - row.size() : 0, ' ');
    row += "  ";
    append_right(row, day.meals, 5);
    row += "  ";
    append_right(row, day.items, 5);
    row += "  ";
    append_right(row, day.calories, 8);
    if (goal) {
        row += "  ";
        append_right(row, signed_difference(day.calories - *goal), 8);
    }
    if (nutrients == nullptr) {
        row += '\n';
        return false;
    }
    bool some_at_least = false;
    const NutrientTotals of_day = nutrients->of_day(day_number(day.date));
    // The cells are written by hand into room for the widest row: every
    // cell at most 48 bytes.
    char cells[kTableColumns * (2 + 48) + 2 + 24 + 2];
    char* at = cells;
    for (const TableNutrient& column : kTableNutrients) {
        some_at_least = some_at_least || of_day.at_least(column.nutrient);
        *at++ = ' ';
        *at++ = ' ';
        at = put_table_amount(at, of_day, column.nutrient);
    }
    *at++ = ' ';
    *at++ = ' ';
    char percent[24];
    const char* percent_end = std::to_chars(percent, percent + sizeof percent, of_day.coverage_percent()).ptr;
    const auto percent_size = static_cast<std::size_t>(percent_end - percent);
    if (percent_size < 7) at = std::fill_n(at, 7 - percent_size, ' ');
    at = std::copy(static_cast<const char*>(percent), percent_end, at);
    *at++ = '%';
    *at++ = '\n';
    row.append(cells, at);
    return some_at_least;
}

// The rows of the days of `range` with their nutrients, in date order:
// formatted side by side in the runs of days `nutrients` cuts them into,
// each into a text of its own (a row's nutrients cost more than its
// calories), and written in order. Whether some total is marked ">=".
bool write_nutrient_rows(std::ostream& out, const DailyTotals& totals, const DayRange& range,
                         std::optional<long> goal, const DayNutrients& nutrients) {
    struct Run {
        DayRange days;
        std::string text;
        bool some_at_least = false;
    };
    std::vector<Run> runs(nutrients.run_starts.size() + 1);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        runs[r].days.from = r == 0 ? range.from : nutrients.run_starts[r - 1];
        runs[r].days.to = r + 1 < runs.size() ? date_of_day_number(day_number(nutrients.run_starts[r]) - 1) : range.to;
    }
    const auto format = [&](std::size_t r) {
        Run& run = runs[r];
        totals.for_each_day(run.days, [&](const DayTotal& day) {
            run.some_at_least = append_table_row(run.text, day, goal, &nutrients) || run.some_at_least;
        });
    };
    {
        std::vector<std::jthread> helpers;
        for (std::size_t r = 1; r < runs.size(); ++r) helpers.emplace_back(format, r);
        format(0);
    }
    bool some_at_least = false;
    for (Run& run : runs) {
        out << run.text;
        some_at_least = some_at_least || run.some_at_least;
        run.text = std::string();
    }
    return some_at_least;
}

void write_table(std::ostream& out, const DailyTotals& totals, const DayRange& range, std::optional<long> goal,
                 const DayNutrients* nutrients) {
    char text[96];
    std::snprintf(text, sizeof text, "%-10s  %5s  %5s  %8s", "DATE", "MEALS", "ITEMS", "CALORIES");
    out << text << (goal ? "      GOAL" : "");
    if (nutrients != nullptr) {
        for (const TableNutrient& column : kTableNutrients) {
            std::snprintf(text, sizeof text, "  %9s", column.heading);
            out << text;
        }
        out << "  COVERAGE";
    }
    out << '\n';
    bool some_at_least = false;
    if (nutrients != nullptr) {
        some_at_least = write_nutrient_rows(out, totals, range, goal, *nutrients);
    } else {
        std::string row;
        totals.for_each_day(range, [&](const DayTotal& day) {
            append_table_row(row, day, goal, nullptr);
            if (row.size() >= kOutputPiece) {
                out << row;
                row.clear();
            }
        });
        out << row;
    }
    out << summary_line(summarise(totals, range, goal), goal) << '\n';
    if (nutrients != nullptr) {
        out << "Nutrients of the items found by name in the food database; COVERAGE is the share of the\n"
               "day's calories they hold";
        out << (some_at_least ? "; >= marks a total that some item of the day has no figure for.\n" : ".\n");
    }
}

// One bar, `cells` wide, in block characters with eighths or in '#', the
// goal marked in its cell unless the bar ends there (the mark would hide it,
// and a day over a small goal would look empty); trailing blanks left off.
std::string chart_bar(long calories, long full_scale, int cells, std::optional<long> goal, bool blocks) {
    static constexpr std::string_view kEighths[8] = {"", "▏", "▎", "▍", "▌", "▋", "▊", "▉"};
    const int parts = blocks ? 8 : 1;
    long filled = bar_parts(calories, full_scale, cells, parts);
    std::vector<std::string_view> cell(static_cast<std::size_t>(cells), " ");
    for (long i = 0; i < filled / parts; ++i) cell[static_cast<std::size_t>(i)] = blocks ? "█" : "#";
    if (filled % parts != 0) cell[static_cast<std::size_t>(filled / parts)] = kEighths[filled % parts];
    std::size_t used = static_cast<std::size_t>((filled + parts - 1) / parts);
    if (goal) {
        auto mark = static_cast<std::size_t>(std::max(1L, bar_parts(*goal, full_scale, cells, 1)) - 1);
        if (mark + 1 != used) cell[mark] = blocks ? "│" : "|";
        used = std::max(used, mark + 1);
    }
    std::string bar;
    for (std::size_t i = 0; i < used; ++i) bar += cell[i];
    return bar;
}

constexpr int kWidestChart = 1000;

void write_chart(std::ostream& out, const DailyTotals& totals, const DayRange& range, std::optional<long> goal,
                 int width, bool blocks) {
    HistorySummary summary = summarise(totals, range, goal);
    long full_scale = std::max(summary.max_day, goal.value_or(0));
    int number_width = std::max<int>(4, static_cast<int>(std::to_string(full_scale).size()));
    // Date, blank, number, blank, the bar, and the last column left free so
    // that no line wraps. A width past any terminal's (a stray $COLUMNS) is
    // taken as the widest.
    width = std::min(width, kWidestChart);
    int cells = std::max(10, width - 10 - 1 - number_width - 1 - 1);
    totals.for_each_day(range, [&](const DayTotal& day) {
        char text[64];
        std::snprintf(text, sizeof text, "%s %*ld ", format_iso_date(day.date).c_str(), number_width, day.calories);
        std::string bar = chart_bar(day.calories, full_scale, cells, goal, blocks);
        std::string line = text + bar;
        if (bar.empty()) line.pop_back();
        out << line << '\n';
    });
    out << summary_line(summary, goal) << '\n';
}

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

// A name of code page 437 bytes in UTF-8; most names are plain ASCII.
void append_name(std::string& out, std::string_view name) {
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        out += name;
    else
        out += cp437_to_utf8(name);
}

// The nutrients of saved items, by their exact name in the food database's
// facts file; the names of a diary repeat, so each is looked up once.
class ItemNutrientLookup {
public:
    ItemNutrientLookup(const std::filesystem::path& database)
        : path_(database), foods_(database), facts_(facts_path_for(database)) {}

    const std::filesystem::path& path() const { return path_; }

    // Why the nutrients cannot be had, or empty when they can.
    std::string open() {
        if (foods_.open_input() != FileResult::ok)
            return "the food database cannot be used: " + (foods_.fault().empty() ? "it cannot be read" : foods_.fault());
        const auto unusable = [&] {
            return "its food-facts file " + facts_path_for(foods_.path()).string() + " cannot be used: " + facts_.fault();
        };
        if (!facts_.open(foods_)) return unusable();
        // A nutrient section is checked when first asked for: damage found
        // then closes the file, and is said as such, not as a file without
        // the section.
        if (!facts_.has(FoodFactsFile::Section::nutrients))
            return facts_.is_open() ? "its food-facts file has no nutrients (an older build): rebuild it with nutrilog-mkdb"
                                    : unusable();
        return {};
    }

    // A food's nutrients, with what a day's sum for the table needs ready:
    // the amount per 100 g of each of the table's nutrients (0 where
    // unknown) and which nutrients are unknown.
    struct Figures {
        Nutrients nutrients;
        std::array<std::int64_t, kTableColumns> columns{};  // in the order of kTableNutrients
        std::uint32_t unknown = 0;  // bit n: nutrient n has no figure
        bool none = true;           // no figure at all
    };

    const Figures& of(const std::string& name) {
        auto found = cache_.find(name);
        if (found != cache_.end()) return found->second;
        Figures figures;
        figures.nutrients = facts_.nutrients(name);
        figures.none = figures.nutrients.empty();
        for (std::size_t n = 0; n < kNutrientCount; ++n)
            if (!figures.nutrients.per_100g[n]) figures.unknown |= 1u << n;
        for (std::size_t c = 0; c < kTableColumns; ++c)
            figures.columns[c] = figures.nutrients[kTableNutrients[c].nutrient].value_or(0);
        return cache_.emplace(name, std::move(figures)).first->second;
    }

    // Checks the food-facts file's nutrients now, which the first look-up
    // would do (and, should they be damaged, turns them off as it would).
    void check_nutrients() { facts_.nutrients(std::string_view()); }

private:
    std::filesystem::path path_;
    FoodDatabase foods_;
    FoodFactsFile facts_;
    std::unordered_map<std::string, Figures> cache_;
};

// The table's nutrients of one day's items, summed as amounts per 100 g
// times hundredths of an ounce, so that an item costs a few additions;
// turned into grams once, at the end of the day.
struct DaySums {
    std::array<std::int64_t, kTableColumns> weighted{};  // in the order of kTableNutrients
    std::uint32_t unknown = 0;
    int servings = 0;
    int servings_without = 0;
    long calories = 0;
    long calories_without = 0;

    void add(const ItemNutrientLookup::Figures& figures, int ounces_hundredths, long item_calories) {
        for (std::size_t c = 0; c < kTableColumns; ++c) weighted[c] += figures.columns[c] * ounces_hundredths;
        unknown |= figures.unknown;
        ++servings;
        calories += item_calories;
        if (figures.none) {
            ++servings_without;
            calories_without += item_calories;
        }
    }

    // The sums of another part of the same day.
    void add(const DaySums& other) {
        for (std::size_t c = 0; c < kTableColumns; ++c) weighted[c] += other.weighted[c];
        unknown |= other.unknown;
        servings += other.servings;
        servings_without += other.servings_without;
        calories += other.calories;
        calories_without += other.calories_without;
    }

    // The day's totals of the table's nutrients (the others are left 0)
    // and which nutrients some item lacks.
    NutrientTotals totals() const {
        NutrientTotals t;
        // weighted x 283495 / 10^8, half up, as nutrient_in_serving rounds one item
        constexpr __int128 kDivisor = 100LL * 10'000 * 100;
        // Sums this small round the same in 64 bits, without a 128-bit division.
        constexpr std::int64_t kMostIn64 =
            (std::numeric_limits<std::int64_t>::max() / 2 - static_cast<std::int64_t>(kDivisor)) /
            kOunceInTenThousandthsOfAGram;
        for (std::size_t c = 0; c < kTableColumns; ++c) {
            long& known = t.known[static_cast<std::size_t>(kTableNutrients[c].nutrient)];
            if (weighted[c] >= 0 && weighted[c] <= kMostIn64) {
                const std::int64_t top = weighted[c] * kOunceInTenThousandthsOfAGram;
                known = static_cast<long>((2 * top + static_cast<std::int64_t>(kDivisor)) /
                                          (2 * static_cast<std::int64_t>(kDivisor)));
            } else {
                const __int128 top = static_cast<__int128>(weighted[c]) * kOunceInTenThousandthsOfAGram;
                known = static_cast<long>((2 * top + kDivisor) / (2 * kDivisor));
            }
        }
        for (std::size_t n = 0; n < kNutrientCount; ++n) t.partial[n] = (unknown >> n & 1u) != 0;
        t.servings = servings;
        t.servings_without = servings_without;
        t.calories = calories;
        t.calories_without = calories_without;
        return t;
    }
};

// One piece's tally of the items of its runs of meals of one day, by food:
// each food's ounces, servings and calories are summed as the items come,
// and multiplied by its amounts per 100 g once per run and food when the
// runs are handed over, which can wait until the food database is open. The
// sums are the same integers DaySums::add per item gives (a sum of products
// with one factor in common is that factor times the sum). The names a piece
// has met are found again in a small table of its own, keyed by a cheap hash
// of the name's length and first and last bytes.
class PieceFoodTally {
public:
    PieceFoodTally() : slots_(kFirstSlots, 0) {}

    // The meals that follow are of the day `number`.
    void start_run(long number) {
        close_run();
        runs_.push_back({number, tallies_.size()});
    }

    // The item at `row` of its meal.
    void add(const MealItem& item, std::size_t row) {
        // A diary's meals tend to repeat their foods in the same rows: the
        // food last met in this row is tried first.
        std::uint32_t& hint = row_hints_[row];
        const std::uint32_t index =
            hint != 0 && foods_[hint - 1].name == item.food_name ? hint - 1 : food_of(item.food_name);
        hint = index + 1;
        Food& food = foods_[index];
        if (food.servings == 0) touched_.push_back(index);
        food.ounces_hundredths += item.ounces_hundredths;
        ++food.servings;
        food.calories += item.calories;
    }

    std::size_t runs() const { return runs_.size(); }

    // Finds the figures of the foods first met since the last call by
    // `figures_of(name)`. The figures must stay where they are.
    template <typename FiguresOf>
    void resolve(FiguresOf&& figures_of) {
        for (; resolved_ < foods_.size(); ++resolved_) foods_[resolved_].figures = &figures_of(foods_[resolved_].name);
    }

    // Once resolve has found the figures of every food met: each run's
    // sums into `days` (cleared first), the day's number beside them, and
    // starts afresh. It touches nothing but this tally and `days`, so the
    // pieces sum their runs side by side.
    void sum_runs(std::vector<std::pair<long, DaySums>>& days) {
        close_run();
        days.clear();
        days.reserve(runs_.size());
        for (std::size_t r = 0; r < runs_.size(); ++r) {
            const std::size_t end = r + 1 < runs_.size() ? runs_[r + 1].first_tally : tallies_.size();
            // Summed in a local array: the compiler need not fear that the
            // figures and the sums overlap, and keeps them apart.
            std::array<std::int64_t, kTableColumns> weighted{};
            DaySums& day = days.emplace_back(runs_[r].number, DaySums{}).second;
            for (std::size_t t = runs_[r].first_tally; t < end; ++t) {
                const Tally& tally = tallies_[t];
                const ItemNutrientLookup::Figures& figures = *foods_[tally.food].figures;
                for (std::size_t c = 0; c < kTableColumns; ++c) weighted[c] += figures.columns[c] * tally.ounces_hundredths;
                day.unknown |= figures.unknown;
                day.servings += tally.servings;
                day.calories += tally.calories;
                if (figures.none) {
                    day.servings_without += tally.servings;
                    day.calories_without += tally.calories;
                }
            }
            day.weighted = weighted;
        }
        runs_.clear();
        tallies_.clear();
    }

    // Forgets the runs so far.
    void drop() {
        close_run();
        runs_.clear();
        tallies_.clear();
    }

private:
    static constexpr std::size_t kFirstSlots = 64;  // a power of two

    struct Food {
        std::string name;
        const ItemNutrientLookup::Figures* figures = nullptr;  // once handed over
        std::int64_t ounces_hundredths = 0;                     // of the open run
        int servings = 0;
        long calories = 0;
    };
    struct Tally {
        std::uint32_t food;
        int servings;
        std::int64_t ounces_hundredths;
        long calories;
    };
    struct Run {
        long number;
        std::size_t first_tally;
    };

    void close_run() {
        for (const std::uint32_t index : touched_) {
            Food& food = foods_[index];
            // Field by field into its place: a tally made beside it and
            // copied in would be stored in small pieces and read back whole.
            Tally& tally = tallies_.emplace_back();
            tally.food = index;
            tally.servings = food.servings;
            tally.ounces_hundredths = food.ounces_hundredths;
            tally.calories = food.calories;
            food.ounces_hundredths = 0;
            food.servings = 0;
            food.calories = 0;
        }
        touched_.clear();
    }

    static std::uint64_t hash_of(std::string_view name) {
        std::uint64_t first = 0, last = 0;
        const std::size_t bytes = std::min<std::size_t>(name.size(), 8);
        std::memcpy(&first, name.data(), bytes);
        std::memcpy(&last, name.data() + name.size() - bytes, bytes);
        return ((first * 0x9E3779B97F4A7C15ULL) ^ (last + name.size())) * 0xC2B2AE3D27D4EB4FULL;
    }

    std::uint32_t food_of(const std::string& name) {
        std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = (hash_of(name) >> 32) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t held = slots_[slot];
            if (held == 0) break;
            if (foods_[held - 1].name == name) return held - 1;
        }
        foods_.push_back({name});
        if (2 * foods_.size() > slots_.size()) {
            slots_.assign(slots_.size() * 2, 0);
            mask = slots_.size() - 1;
            for (std::uint32_t index = 0; index < foods_.size(); ++index) place(index, mask);
        } else {
            place(static_cast<std::uint32_t>(foods_.size() - 1), mask);
        }
        return static_cast<std::uint32_t>(foods_.size() - 1);
    }

    void place(std::uint32_t index, std::size_t mask) {
        std::size_t slot = (hash_of(foods_[index].name) >> 32) & mask;
        while (slots_[slot] != 0) slot = (slot + 1) & mask;
        slots_[slot] = index + 1;
    }

    std::vector<Food> foods_;
    std::size_t resolved_ = 0;  // the foods with their figures
    std::vector<std::uint32_t> slots_;  // index + 1 into foods_, 0 for none
    std::vector<std::uint32_t> touched_;  // the foods of the open run
    std::array<std::uint32_t, SavedMeal::kMaxItems> row_hints_{};  // index + 1 of the food last in each row
    std::vector<Tally> tallies_;          // of the runs closed, in order
    std::vector<Run> runs_;
};


// Output text gathered in one buffer and written out a large piece at a
// time. Its memory is taken as it is first needed, left as it is until
// written (so that room set aside and never filled costs nothing), and kept
// when the text is moved.
class Gathered {
public:
    Gathered() = default;
    Gathered(Gathered&& other) noexcept
        : buffer_(std::move(other.buffer_)), capacity_(std::exchange(other.capacity_, 0)),
          used_(std::exchange(other.used_, 0)) {}
    Gathered& operator=(Gathered&& other) noexcept {
        buffer_ = std::move(other.buffer_);
        capacity_ = std::exchange(other.capacity_, 0);
        used_ = std::exchange(other.used_, 0);
        return *this;
    }

    // Room for `size` more bytes at the end; `wrote` then says where the
    // bytes written there end.
    char* room(std::size_t size) {
        if (capacity_ - used_ < size) grow(used_ + size);
        return buffer_.get() + used_;
    }
    void wrote(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }
    Gathered& operator+=(std::string_view text) {
        char* at = room(text.size());
        std::memcpy(at, text.data(), text.size());
        wrote(at + text.size());
        return *this;
    }
    std::size_t size() const { return used_; }
    void write_to(std::ostream& out) {
        if (used_ != 0) out.write(buffer_.get(), static_cast<std::streamsize>(used_));
        used_ = 0;
    }

private:
    void grow(std::size_t least) {
        const std::size_t capacity = std::max({2 * capacity_, least, 2 * kOutputPiece});
        std::unique_ptr<char[]> bigger = std::make_unique_for_overwrite<char[]>(capacity);
        if (used_ != 0) std::memcpy(bigger.get(), buffer_.get(), used_);
        buffer_ = std::move(bigger);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

char* put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// A number's digits; those of a row (below 10,000) by hand.
char* put_number(char* at, long value) {
    if (value < 0 || value >= 10000) return std::to_chars(at, at + 24, value).ptr;
    const int n = static_cast<int>(value);
    if (n >= 1000) *at++ = static_cast<char>('0' + n / 1000);
    if (n >= 100) *at++ = static_cast<char>('0' + n / 100 % 10);
    if (n >= 10) *at++ = static_cast<char>('0' + n / 10 % 10);
    *at++ = static_cast<char>('0' + n % 10);
    return at;
}

// Hundredths of an ounce as 1.50: the whole ounces, then two digits.
char* put_ounces(char* at, long hundredths) {
    at = put_number(at, hundredths / 100);
    *at++ = '.';
    *at++ = static_cast<char>('0' + hundredths / 10 % 10);
    *at++ = static_cast<char>('0' + hundredths % 10);
    return at;
}

char* put_two_digits(char* at, int value) {
    *at++ = static_cast<char>('0' + value / 10 % 10);
    *at++ = static_cast<char>('0' + value % 10);
    return at;
}

// YYYY-MM-DD, as append_iso_date writes it (at most 15 bytes).
char* put_iso_date(char* at, CalendarDate date) {
    if (date.year < 0) return put(at, format_iso_date(date));
    const int year = date.year % 10000;
    at = put_two_digits(at, year / 100);
    at = put_two_digits(at, year % 100);
    *at++ = '-';
    at = put_two_digits(at, date.month % 100);
    *at++ = '-';
    return put_two_digits(at, date.day % 100);
}

// The bytes that keep a name from going into a CSV field or a JSON string
// as it stands: any byte from 0x80 on (code page 437, written as UTF-8),
// and what the format quotes or escapes.
struct SpecialBytes {
    std::array<bool, 256> special{};
    constexpr explicit SpecialBytes(std::string_view bytes) {
        for (int b = 0x80; b < 0x100; ++b) special[static_cast<std::size_t>(b)] = true;
        for (char c : bytes) special[static_cast<unsigned char>(c)] = true;
    }
    bool plain(std::string_view name) const {
        bool any = false;
        for (char c : name) any |= special[static_cast<unsigned char>(c)];
        return !any;
    }
};
constexpr SpecialBytes kCsvSpecial(",\"\r\n");
constexpr SpecialBytes kJsonSpecial("\"\\");

// A food name in the bytes of an item line's name, blank-filled.
using NameSlot = std::array<char, kFoodNameWidth>;
static_assert(kFoodNameWidth % 8 == 0);

// The `length` (at most 32) bytes at `from` into `slot`, blank-filled: in
// a few word moves, the last ones overlapping those before them, without a
// call.
inline void put_in_slot(NameSlot& slot, const char* from, std::size_t length) {
    static constexpr NameSlot kBlanks = [] {
        NameSlot blanks{};
        blanks.fill(' ');
        return blanks;
    }();
    slot = kBlanks;
    char* to = slot.data();
    const auto move = [&]<std::size_t N>(std::size_t at) {
        char bytes[N];
        std::memcpy(bytes, from + at, N);
        std::memcpy(to + at, bytes, N);
    };
    if (length >= 16) {
        move.template operator()<16>(0);
        move.template operator()<16>(length - 16);
    } else if (length >= 8) {
        move.template operator()<8>(0);
        move.template operator()<8>(length - 8);
    } else if (length >= 4) {
        move.template operator()<4>(0);
        move.template operator()<4>(length - 4);
    } else {
        for (std::size_t i = 0; i < length; ++i) to[i] = from[i];
    }
}

// The rows of the CSV and the JSON export, formatted by hand: what every
// row of a meal starts with once for the meal ("YYYY-MM-DD,HH:MM,N," in
// CSV, the date, time and meal fields up to the food's in JSON), then each
// row from it, its food field and its numbers.
class RowFormat {
public:
    // Room for the meal's part of a row, copied whole.
    static constexpr std::size_t kHeadRoom = 96;
    // The most bytes a row takes beside its food field: the separator
    // before it, the meal's part, the field names of JSON, the ounces, the
    // calories and the row's end.
    static constexpr std::size_t kMostRowBytes = 2 * kHeadRoom;

    explicit RowFormat(Output output) : output_(output) {}

    // The meal whose rows come next, `number` as the whole file counts it.
    void start_meal(CalendarDate date, int hour, int minute, long number) {
        const bool csv = output_ == Output::csv;
        char* at = head_.data();
        if (!csv) at = put(at, "{\"date\":\"");
        at = put_iso_date(at, date);
        at = put(at, csv ? "," : "\",\"time\":\"");
        at = put_two_digits(at, hour % 100);
        *at++ = ':';
        at = put_two_digits(at, minute % 100);
        at = put(at, csv ? "," : "\",\"meal\":");
        at = put_number(at, number);
        at = put(at, csv ? "," : ",\"food\":");
        head_size_ = static_cast<std::size_t>(at - head_.data());
    }

    // The food field of a row: a plain ASCII name as it stands (a JSON one
    // put in quotes by put_row), any other in UTF-8, quoted as CSV or
    // escaped as JSON needs. The view holds until the next call.
    std::string_view food_field(std::string_view name) {
        field_in_slot_ = false;
        if ((output_ == Output::csv ? kCsvSpecial : kJsonSpecial).plain(name)) {
            plain_in_quotes_ = output_ == Output::json;
            return name;
        }
        return special_field(name);
    }
    // The same of the first `length` bytes of a name slot, blank-filled to
    // its end: the slot is looked at eight bytes at a time, and a plain
    // name copied from it whole.
    std::string_view food_field(const NameSlot& slot, std::size_t length) {
        const std::string_view name(slot.data(), length);
        if (!plain_slot(slot)) {
            field_in_slot_ = false;
            return special_field(name);
        }
        field_in_slot_ = true;
        plain_in_quotes_ = output_ == Output::json;
        return name;
    }

    // A row of the meal started last, with the food field last given, up to
    // its calories, at `at`, which has room for kMostRowBytes bytes and the
    // field's; `first` is the output's first row.
    char* put_row(char* at, bool first, std::string_view field, long ounces_hundredths, long calories) const {
        if (output_ == Output::csv) {
            std::memcpy(at, head_.data(), kHeadRoom);
            at += head_size_;
            at = put_field(at, field);
            *at++ = ',';
            at = put_ounces(at, ounces_hundredths);
            *at++ = ',';
            return put_number(at, calories);
        }
        at = put(at, first ? "\n" : ",\n");
        std::memcpy(at, head_.data(), kHeadRoom);
        at += head_size_;
        if (plain_in_quotes_) *at++ = '"';
        at = put_field(at, field);
        if (plain_in_quotes_) *at++ = '"';
        at = put(at, ",\"ounces\":");
        at = put_ounces(at, ounces_hundredths);
        at = put(at, ",\"calories\":");
        return put_number(at, calories);
    }
    // What ends a row, after its calories (and nutrients).
    char* put_row_end(char* at) const {
        *at++ = output_ == Output::csv ? '\n' : '}';
        return at;
    }

    // The output's beginning: the CSV heading (with the nutrients' columns
    // or without), the JSON array's opening.
    void put_heading(Gathered& text, bool nutrients) const {
        if (output_ == Output::json) {
            text += "[";
            return;
        }
        text += "date,time,meal,food,ounces,calories";
        if (nutrients)
            for (const NutrientInfo& info : nutrient_table()) text += "," + std::string(info.column);
        text += "\n";
    }
    // The output's end, after `rows` rows.
    void put_ending(Gathered& text, long rows) const {
        if (output_ == Output::json) text += rows == 0 ? "]\n" : "\n]\n";
    }

private:
    std::string_view special_field(std::string_view name) {
        plain_in_quotes_ = false;
        utf8_.clear();
        append_name(utf8_, name);
        field_.clear();
        if (output_ == Output::csv)
            append_csv_field(field_, utf8_);
        else
            append_json_string(field_, utf8_);
        return field_;
    }

    // Whether the slot holds none of the bytes of SpecialBytes: none from
    // 0x80 on, and none of those the format quotes or escapes.
    bool plain_slot(const NameSlot& slot) const {
        constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
        constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
        // Whether a byte of `x` is `c`: a byte of x ^ c that is zero.
        const auto has = [](std::uint64_t x, char c) {
            const std::uint64_t y = x ^ (kOnes * static_cast<unsigned char>(c));
            return (y - kOnes) & ~y & kHighs;
        };
        std::uint64_t found = 0;
        for (std::size_t at = 0; at < slot.size(); at += 8) {
            std::uint64_t x;
            std::memcpy(&x, slot.data() + at, sizeof x);
            found |= x & kHighs;
            found |= has(x, '"');
            if (output_ == Output::csv)
                found |= has(x, ',') | has(x, '\r') | has(x, '\n');
            else
                found |= has(x, '\\');
        }
        return found == 0;
    }

    // The food field, a plain name in a slot copied with its blank fill
    // (written over by what follows it).
    char* put_field(char* at, std::string_view field) const {
        if (field_in_slot_) {
            std::memcpy(at, field.data(), kFoodNameWidth);
            return at + field.size();
        }
        return put(at, field);
    }

    Output output_;
    std::array<char, kHeadRoom> head_{};
    std::size_t head_size_ = 0;
    bool field_in_slot_ = false;  // the food field given is a plain name in a slot
    std::string utf8_;   // a name that is not plain, in UTF-8
    std::string field_;  // and as its field
    bool plain_in_quotes_ = false;  // the food field given is a JSON name still to be put in quotes
};

// Writes the rows of the meals in `range` as they are read, a piece of
// output at a time.
class RowWriter {
public:
    RowWriter(std::ostream& out, Output output, DayRange range, ItemNutrientLookup* nutrients)
        : out_(out), output_(output), range_(range), nutrients_(nutrients), format_(output) {}

    void add(const SavedMeal& meal) {
        if (!range_.contains(meal.date)) return;
        begin();
        format_.start_meal(meal.date, meal.hour, meal.minute, meal.number);
        for (const MealItem& item : meal.items()) {
            const std::string_view field = format_.food_field(item.food_name);
            char* at = text_.room(RowFormat::kMostRowBytes + field.size());
            at = format_.put_row(at, rows_ == 0, field, item.ounces_hundredths, item.calories);
            text_.wrote(at);
            if (nutrients_ != nullptr) {
                if (output_ == Output::csv)
                    add_csv_nutrients(item);
                else
                    add_json_nutrients(item);
            }
            text_.wrote(format_.put_row_end(text_.room(1)));
            ++rows_;
        }
        if (text_.size() >= kOutputPiece) text_.write_to(out_);
    }

    // The end of the output.
    void end() {
        begin();
        format_.put_ending(text_, rows_);
        text_.write_to(out_);
    }

private:
    // The heading, once: written with the first row, or at the end, so that
    // a file that cannot be opened leaves the output empty.
    void begin() {
        if (begun_) return;
        begun_ = true;
        format_.put_heading(text_, nutrients_ != nullptr);
    }

    void add_csv_nutrients(const MealItem& item) {
        const Nutrients& found = nutrients_->of(item.food_name).nutrients;
        for (const NutrientInfo& info : nutrient_table()) {
            text_ += ",";
            if (const std::optional<long>& per_100g = found[info.nutrient])
                text_ += nutrient_amount_text(nutrient_in_serving(*per_100g, item.ounces_hundredths));
        }
    }

    void add_json_nutrients(const MealItem& item) {
        const Nutrients& found = nutrients_->of(item.food_name).nutrients;
        for (const NutrientInfo& info : nutrient_table()) {
            text_ += ",\"";
            text_ += info.column;
            text_ += "\":";
            if (const std::optional<long>& per_100g = found[info.nutrient])
                text_ += nutrient_amount_text(nutrient_in_serving(*per_100g, item.ounces_hundredths));
            else
                text_ += "null";
        }
    }

    std::ostream& out_;
    Output output_;
    DayRange range_;
    ItemNutrientLookup* nutrients_;
    RowFormat format_;
    long rows_ = 0;
    bool begun_ = false;
    Gathered text_;
};

void report_skipped(std::ostream& err, long skipped) {
    if (skipped == 1)
        err << kProgram << ": skipped 1 line that is not a meal line\n";
    else if (skipped > 1)
        err << kProgram << ": skipped " << skipped << " lines that are not meal lines\n";
}

// Calories per ounce of a meal, rounded half up; nothing for a meal
// without weight.
std::optional<long> calories_per_ounce(const SavedMeal& meal) {
    long hundredths = meal.ounces_hundredths();
    if (hundredths == 0) return std::nullopt;
    return (200 * meal.calories() + hundredths) / (2 * hundredths);
}

struct RecipeNutrients {
    Nutrients per_100g;
    long items_without = 0;
};

// The nutrients of 100 g of a saved meal: its items' amounts added up over
// its weight; a nutrient some item has no figure for stays unknown.
RecipeNutrients recipe_nutrients(const SavedMeal& meal, ItemNutrientLookup& lookup) {
    NutrientTotals totals;
    for (const MealItem& item : meal.items())
        totals.add(lookup.of(item.food_name).nutrients, item.ounces_hundredths, item.calories);
    RecipeNutrients made;
    made.items_without = totals.servings_without;
    // grams = hundredths x 283495 / 1,000,000; per 100 g = total x 100 / grams
    const long long bottom = static_cast<long long>(meal.ounces_hundredths()) * kOunceInTenThousandthsOfAGram;
    for (std::size_t n = 0; n < kNutrientCount; ++n) {
        if (totals.partial[n] || bottom == 0) continue;
        const long long top = static_cast<long long>(totals.known[n]) * 100'000'000;
        const long per_100g = static_cast<long>((2 * top + bottom) / (2 * bottom));
        // Each item's amount was rounded on its own: never past what 100 g hold.
        made.per_100g.per_100g[n] = std::min(per_100g, kNutrientTable[n].most_per_100g);
    }
    return made;
}

// The meals in the range of a piece of the file as it was read, kept until
// the meals before the piece are counted and its rows can be numbered: each
// meal's stamp, its number within the piece and its items, each name in a
// slot of its own.
struct ReadRows {
    struct Meal {
        CalendarDate date;
        int hour = 0;
        int minute = 0;
        long number = 0;
        std::size_t items = 0;
    };
    struct Item {
        NameSlot name;
        std::uint8_t length = 0;  // of the name, at most 32
        int ounces_hundredths = 0;
        int calories = 0;
    };

    std::vector<Meal> meals;
    std::vector<Item> items;

    // Room for about the most meals and items `bytes` of the file can hold
    // (an item line takes at least 47 bytes, a meal at least 119), so that
    // the lists do not move as they fill.
    void reserve_for(std::uint64_t bytes) {
        meals.reserve(static_cast<std::size_t>(bytes / 119 + 1));
        items.reserve(static_cast<std::size_t>(bytes / 47 + 1));
    }
    void add(const SavedMeal& meal) {
        meals.push_back({meal.date, meal.hour, meal.minute, meal.number, meal.item_count});
        for (const MealItem& from : meal.items()) {
            Item& item = items.emplace_back();
            item.length = static_cast<std::uint8_t>(std::min(from.food_name.size(), item.name.size()));
            put_in_slot(item.name, from.food_name.data(), item.length);
            item.ounces_hundredths = from.ounces_hundredths;
            item.calories = from.calories;
        }
    }
    void clear() {
        meals.clear();
        items.clear();
    }
};

// The CSV or JSON rows of a large regular file, its pieces read side by
// side: each piece is read once, keeping its meals in the range (ReadRows),
// and its rows are written, numbered as in the whole file, as soon as the
// pieces before it are read, into a buffer of its own; the buffers go out
// in file order, by whichever thread finds the next one ready, only a few
// pieces being held ahead of the output. A failed read ends the rows where
// it stopped, as the reading from the start would.
MealScan export_in_pieces(MealFile& file, Output output, const DayRange& range, std::uint64_t piece_bytes,
                          std::ostream& out) {
    const MealFilePieces cut(file, piece_bytes, std::numeric_limits<std::size_t>::max());
    MealScan scan = cut.opened();
    if (!scan.opened) return scan;
    const std::size_t count = cut.count();
    const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, std::min(kMostPieces, count));
    {
        Gathered heading;
        RowFormat(output).put_heading(heading, false);
        heading.write_to(out);
    }

    struct PieceState {
        std::optional<ReadRows> rows;   // read, until written as text
        MealFilePieces::Piece read;     // what reading the piece came to
        std::optional<Gathered> text;   // its rows, until written out
    };
    std::vector<PieceState> pieces(count);
    std::vector<long> meals_before(count + 1, 0), rows_before(count + 1, 0);
    std::vector<ReadRows> spare_rows;  // of pieces written, to be filled again
    std::vector<Gathered> spare_text;
    std::mutex lock;
    std::condition_variable changed;
    std::size_t next_read = 0;    // the next piece to read
    std::size_t counted = 0;      // the pieces read from the first on: their meals and rows are counted
    std::size_t next_format = 0;  // the next piece whose rows to write
    std::size_t sent = 0;         // the pieces written out
    std::size_t last = count;     // the pieces wanted: up to the first read that failed
    bool writing = false;         // a thread is writing a piece out
    bool abandoned = false;       // a thread failed: the others stop
    std::exception_ptr failure;

    // Piece k, read: counted, once the pieces before it are, and with it the
    // pieces read after it.
    const auto counted_read = [&](std::size_t k, ReadRows rows, MealFilePieces::Piece read) {
        pieces[k].rows = std::move(rows);
        pieces[k].read = std::move(read);
        for (; counted < count && pieces[counted].rows; ++counted) {
            meals_before[counted + 1] = meals_before[counted] + pieces[counted].read.meals;
            rows_before[counted + 1] = rows_before[counted] + static_cast<long>(pieces[counted].rows->items.size());
            if (pieces[counted].read.result != FileResult::ok) last = std::min(last, counted + 1);
        }
    };
    // Piece k's rows, numbered after `meals_before` meals and `rows_before` rows.
    const auto format = [output](const ReadRows& rows, long meals_before, long rows_before, Gathered& text) {
        RowFormat format(output);
        // Room for the rows of plain names at once, taken by the system only
        // as it is written.
        text.room(rows.items.size() * (RowFormat::kMostRowBytes + kFoodNameWidth));
        const ReadRows::Item* item = rows.items.data();
        for (const ReadRows::Meal& meal : rows.meals) {
            format.start_meal(meal.date, meal.hour, meal.minute, meals_before + meal.number);
            for (const ReadRows::Item* end = item + meal.items; item != end; ++item) {
                const std::string_view field = format.food_field(item->name, item->length);
                char* at = text.room(RowFormat::kMostRowBytes + field.size());
                at = format.put_row(at, rows_before == 0, field, item->ounces_hundredths, item->calories);
                text.wrote(format.put_row_end(at));
                ++rows_before;
            }
        }
    };
    const auto work = [&] {
        std::unique_lock<std::mutex> hold(lock);
        try {
            for (;;) {
                if (abandoned) return;
                if (next_format < std::min(counted, last)) {
                    const std::size_t k = next_format++;
                    ReadRows rows = std::move(*pieces[k].rows);
                    pieces[k].rows.reset();
                    Gathered text;
                    if (!spare_text.empty()) {
                        text = std::move(spare_text.back());
                        spare_text.pop_back();
                    }
                    hold.unlock();
                    format(rows, meals_before[k], rows_before[k], text);
                    rows.clear();
                    hold.lock();
                    spare_rows.push_back(std::move(rows));
                    pieces[k].text = std::move(text);
                    // The pieces ready next, written out in order by one
                    // thread at a time.
                    while (!writing && sent < last && pieces[sent].text) {
                        writing = true;
                        Gathered ready = std::move(*pieces[sent].text);
                        pieces[sent].text.reset();
                        hold.unlock();
                        ready.write_to(out);
                        hold.lock();
                        writing = false;
                        spare_text.push_back(std::move(ready));
                        ++sent;
                    }
                    changed.notify_all();
                } else if (next_read < last && next_read < sent + kPiecesAhead) {
                    const std::size_t k = next_read++;
                    ReadRows rows;
                    if (!spare_rows.empty()) {
                        rows = std::move(spare_rows.back());
                        spare_rows.pop_back();
                    }
                    hold.unlock();
                    rows.reserve_for(cut.end(k) - cut.begin(k));
                    MealFilePieces::Piece read = cut.read(k, [&](const SavedMeal& meal) {
                        if (range.contains(meal.date)) rows.add(meal);
                    });
                    hold.lock();
                    counted_read(k, std::move(rows), std::move(read));
                    changed.notify_all();
                } else if (next_format >= last) {
                    return;
                } else {
                    changed.wait(hold);
                }
            }
        } catch (...) {
            if (!hold.owns_lock()) hold.lock();
            if (!failure) failure = std::current_exception();
            abandoned = true;
            changed.notify_all();
        }
    };
    {
        std::vector<std::jthread> others;
        for (std::size_t w = 1; w < workers; ++w) others.emplace_back(work);
        work();
    }
    if (failure) std::rethrow_exception(failure);
    for (std::size_t k = 0; k < last; ++k) add_piece(scan, pieces[k].read);
    if (scan.read_whole()) {
        Gathered ending;
        RowFormat(output).put_ending(ending, rows_before[count]);
        ending.write_to(out);
    }
    return scan;
}

int run_request(const Request& request, const MealsEnvironment& env, std::ostream& out, std::ostream& err) {
    const std::filesystem::path path = request.from_stdin ? "/dev/stdin" : request.file.value_or(env.meal_file);
    const std::string file_name = request.from_stdin ? std::string("standard input") : path.string();
    MealFile file(path);
    file.accept_streams();
    DayRange range = range_of(request, env.clock);
    DailyTotals totals;
    std::optional<ItemNutrientLookup> lookup;
    if (request.nutrients) {
        std::optional<std::filesystem::path> database = request.database;
        if (!database) database = find_food_database(env.database_dirs);
        if (!database) {
            std::string dirs;
            for (const std::filesystem::path& dir : env.database_dirs) dirs += (dirs.empty() ? "" : ", ") + dir.string();
            err << kProgram << ": --nutrients: no CALORIE.DAT in " << (dirs.empty() ? "the search path" : dirs)
                << " (name one with --db)\n";
            return 1;
        }
        lookup.emplace(*database);
    }
    // The table read in pieces opens the food database while the pieces are
    // read (they hold their sums until it is open); everything else opens it
    // first.
    const bool in_pieces = !request.from_stdin && env.piece_bytes > 0 &&
                           (request.output == Output::table || (!lookup && request.output == Output::chart));
    std::string lookup_fault;
    const auto report_lookup_fault = [&] {
        err << kProgram << ": --nutrients: " << lookup->path().string() << ": " << lookup_fault << '\n';
        return 1;
    };
    if (lookup && !in_pieces) {
        lookup_fault = lookup->open();
        if (!lookup_fault.empty()) return report_lookup_fault();
    }
    // The nutrient sums of the days, found by their slot in the two-digit
    // years' window (the only days a meal can have): each slot holds where
    // its day's sums stand, from 1, or 0 for a day without them, so that
    // only the days met take the room of their sums.
    const long first_day = day_number(kFirstWindowDay);
    const long window_days = lookup && request.output == Output::table ? day_number(kLastWindowDay) - first_day + 1 : 0;
    std::vector<std::uint32_t> window_index(static_cast<std::size_t>(window_days));
    std::vector<DaySums> window_sums;
    // Room for every day of the window, taken from the system only as the
    // days come: the sums never move.
    window_sums.reserve(static_cast<std::size_t>(window_days));
    // The sums of the day `number`, or none outside the window.
    const auto window_slot = [&](long number) -> DaySums* {
        const long slot = number - first_day;
        if (slot < 0 || slot >= window_days) return nullptr;
        std::uint32_t& index = window_index[static_cast<std::size_t>(slot)];
        if (index == 0) {
            window_sums.emplace_back();
            index = static_cast<std::uint32_t>(window_sums.size());
        }
        return &window_sums[index - 1];
    };
    DaySums* last_day = nullptr;  // the meals of a day mostly follow each other
    long last_day_number = 0;
    RowWriter rows(out, request.output, range, lookup ? &*lookup : nullptr);
    std::optional<SavedMeal> recipe;
    bool exporting = request.output == Output::csv || request.output == Output::json;

    // The table and the chart only add the meals up: a large file is read
    // in pieces side by side, each adding up its own days.
    MealScan scan;
    const bool exported = exporting && !lookup && !request.from_stdin && env.piece_bytes > 0;
    if (exported) {
        scan = export_in_pieces(file, request.output, range, std::max<std::uint64_t>(env.piece_bytes / 4, 1), out);
    } else if (in_pieces) {
        const std::size_t pieces = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMostPieces);
        // Each piece adds up the runs of meals of one day that follow each
        // other, and hands them to the totals a few at a time, so that its
        // memory stays small whatever order the days come in. Each piece's
        // part has cache lines of its own: the pieces write theirs at every
        // item.
        struct alignas(64) PieceDays {
            std::vector<DayTotal> days;
            // With --nutrients: the piece's runs of meals of one day, by
            // food, until they are handed over.
            PieceFoodTally foods;
            std::vector<std::pair<long, DaySums>> run_sums;  // the runs handed over last
            std::optional<CalendarDate> last_date;  // of the last run
        };
        std::vector<PieceDays> piece_days(pieces);
        std::mutex totals_lock;
        std::mutex lookup_lock;
        std::mutex sums_lock;  // the days' nutrient sums
        // The food database opens beside the pieces: pending, then open or
        // failed (its runs are then of no use).
        enum : int { kLookupPending, kLookupOpen, kLookupFailed };
        std::atomic<int> lookup_state{kLookupPending};
        std::jthread opener;
        if (lookup) {
            opener = std::jthread([&] {
                lookup_fault = lookup->open();
                if (lookup_fault.empty()) lookup->check_nutrients();
                lookup_state.store(lookup_fault.empty() ? kLookupOpen : kLookupFailed, std::memory_order_release);
            });
        }
        const auto hand_over = [&](std::vector<DayTotal>& days) {
            const std::lock_guard<std::mutex> hold(totals_lock);
            for (const DayTotal& day : days) totals.add_day(day);
            days.clear();
        };
        // Once the database is open: the piece's runs into the days' sums.
        // Only finding new foods and adding to the days take a lock; each
        // piece sums its own runs.
        const auto hand_over_sums = [&](PieceDays& part) {
            const int state = lookup_state.load(std::memory_order_acquire);
            if (state == kLookupFailed) part.foods.drop();
            if (state != kLookupOpen) return;
            {
                const std::lock_guard<std::mutex> hold_lookup(lookup_lock);
                part.foods.resolve(
                    [&](const std::string& name) -> const ItemNutrientLookup::Figures& { return lookup->of(name); });
            }
            part.foods.sum_runs(part.run_sums);
            const std::lock_guard<std::mutex> hold(sums_lock);
            for (const auto& [number, day] : part.run_sums)
                if (DaySums* slot = window_slot(number)) slot->add(day);
        };
        scan = scan_days_in_pieces(
            file, range, pieces,
            [&](std::size_t piece) {
                return [&part = piece_days[piece], &hand_over, &hand_over_sums, &lookup, &range](const SavedMeal& meal) {
                    std::vector<DayTotal>& days = part.days;
                    if (days.empty() || days.back().date != meal.date) {
                        if (days.size() == kDaysHandedOver) hand_over(days);
                        days.push_back({meal.date, 0, 0, 0});
                    }
                    ++days.back().meals;
                    days.back().items += static_cast<long>(meal.item_count);
                    days.back().calories += meal.calories();
                    if (!lookup || !range.contains(meal.date)) return;
                    if (meal.date != part.last_date) {
                        if (part.foods.runs() >= kDaysHandedOver) hand_over_sums(part);
                        part.foods.start_run(day_number(meal.date));
                        part.last_date = meal.date;
                    }
                    for (std::size_t row = 0; row < meal.item_count; ++row) part.foods.add(meal.item_rows[row], row);
                };
            },
            {env.piece_bytes, env.stretch_bytes, env.index_from_bytes});
        if (opener.joinable()) opener.join();
        if (!lookup_fault.empty()) return report_lookup_fault();
        for (PieceDays& piece : piece_days) {
            hand_over(piece.days);
            hand_over_sums(piece);
        }
    } else {
        scan = scan_meal_file(file, [&](const SavedMeal& meal) {
        if (exporting)
            rows.add(meal);
        else if (request.output == Output::recipe && meal.number == request.recipe_meal)
            recipe = meal;
        else
            totals.add(meal);
        if (lookup && request.output == Output::table && range.contains(meal.date)) {
            const long number = day_number(meal.date);
            if (last_day == nullptr || number != last_day_number) {
                last_day = window_slot(number);
                last_day_number = number;
            }
            if (last_day == nullptr) return;
            for (const MealItem& item : meal.items())
                last_day->add(lookup->of(item.food_name), item.ounces_hundredths, item.calories);
        }
        });
    }
    if (!scan.read_whole()) {
        out.flush();
        err << kProgram << ": cannot read " << file_name << ": " << scan.reason << '\n';
        return 1;
    }
    report_skipped(err, scan.skipped_lines);

    // Each day's sums turned into grams as its row is written.
    DayNutrients day_nutrients{[&](long number) {
        const long slot = number - first_day;
        if (slot < 0 || slot >= window_days || window_index[static_cast<std::size_t>(slot)] == 0) return NutrientTotals{};
        return window_sums[window_index[static_cast<std::size_t>(slot)] - 1].totals();
    }, {}};
    // Every day of the table has its sums, so the days with sums cut the
    // rows into runs of about as many rows each.
    if (!window_sums.empty()) {
        const std::size_t runs = std::clamp<std::size_t>(
            std::min<std::size_t>(std::thread::hardware_concurrency(), kMostPieces), 1,
            std::max<std::size_t>(1, window_sums.size() / std::max<std::size_t>(1, env.least_rows_per_run)));
        std::size_t seen = 0;
        for (std::size_t slot = 0; slot < window_index.size() && day_nutrients.run_starts.size() + 1 < runs; ++slot) {
            if (window_index[slot] == 0) continue;
            if (seen == window_sums.size() * (day_nutrients.run_starts.size() + 1) / runs)
                day_nutrients.run_starts.push_back(date_of_day_number(first_day + static_cast<long>(slot)));
            ++seen;
        }
    }
    switch (request.output) {
        case Output::table:
            write_table(out, totals, range, request.goal ? request.goal : env.goal,
                        lookup ? &day_nutrients : nullptr);
            break;
        case Output::chart:
            write_chart(out, totals, range, request.goal ? request.goal : env.goal, env.width,
                        env.utf8 && !request.ascii);
            break;
        case Output::csv:
        case Output::json:
            if (!exported) rows.end();
            break;
        case Output::recipe: {
            if (!recipe) {
                err << kProgram << ": " << file_name << " has no meal " << request.recipe_meal << " (it holds "
                    << counted(scan.meals, "meal", "meals") << ")\n";
                return 1;
            }
            std::optional<long> per_ounce = calories_per_ounce(*recipe);
            if (!per_ounce) {
                err << kProgram << ": meal " << request.recipe_meal
                    << " weighs 0.00 ounces, so it has no calories per ounce\n";
                return 1;
            }
            if (*per_ounce > kMaxFoodCalories) {
                err << kProgram << ": meal " << request.recipe_meal << " comes to " << *per_ounce
                    << " calories an ounce, more than a food can hold (" << kMaxFoodCalories << ")\n";
                return 1;
            }
            // Fast-food items and items typed in without their weight stand
            // in the file at 1.00 or 0.00 ounces whatever they weigh: said, so
            // that the calories per ounce are taken for what they are. The
            // 1 SERVING measure is the whole meal as the file weighs it, so a
            // serving of the recipe has the meal's calories either way.
            std::vector<std::string> servings;
            for (const MealItem& item : recipe->items())
                if (item.ounces_hundredths == 0 || item.ounces_hundredths == 100)
                    servings.push_back(std::string(trim_trailing_blanks(item.food_name)) + " (" +
                                       (item.ounces_hundredths == 0 ? "0.00" : "1.00") + " oz)");
            if (!servings.empty()) {
                err << kProgram << ": meal " << request.recipe_meal << ": ";
                for (std::size_t i = 0; i < servings.size(); ++i) err << (i > 0 ? ", " : "") << servings[i];
                err << (servings.size() == 1 ? " counts" : " count")
                    << " as ounces, as a fast-food item or an item typed in without its weight stands in the "
                       "file; the calories per ounce are the file's, and 1 SERVING is the whole meal\n";
            }
            std::string row;
            append_csv_field(row, request.recipe_name);
            row += ',' + std::to_string(*per_ounce) + ',';
            const long hundredths = recipe->ounces_hundredths();
            const Measure serving{"SERVING", (hundredths * kOunceInTenThousandthsOfAGram + 5000) / 10000};
            if (measure_problem(serving)) {
                err << kProgram << ": meal " << request.recipe_meal
                    << " weighs more than a serving can (99.99 oz): no 1 SERVING measure\n";
            } else {
                append_csv_field(row, format_measures(std::span(&serving, 1)));
            }
            if (lookup) {
                out << "name,calories,measures";
                for (const NutrientInfo& info : nutrient_table()) out << ',' << info.column;
                out << '\n';
                const RecipeNutrients made = recipe_nutrients(*recipe, *lookup);
                for (const std::optional<long>& amount : made.per_100g.per_100g) {
                    row += ',';
                    if (amount) row += nutrient_amount_text(*amount);
                }
                if (made.items_without > 0)
                    err << kProgram << ": " << counted(made.items_without, "item", "items") << " of meal "
                        << request.recipe_meal << " with no nutrient data: the recipe's nutrients they lack are left unknown\n";
            }
            out << row << '\n';
            break;
        }
    }
    out.flush();
    if (!out) {
        err << kProgram << ": the output could not be written\n";
        return 1;
    }
    return 0;
}


void append_name_line(std::ostream& out, std::string_view line) {
    std::string text;
    append_name(text, line);
    out << text << '\n';
}

// --delete N: shows the meal, asks on a terminal unless --yes, and takes it
// out of the file, keeping the previous file as MEALS.BAK beside it.
int run_delete(const Request& request, const MealsEnvironment& env, std::ostream& out, std::ostream& err) {
    const std::filesystem::path file = request.file.value_or(env.meal_file);
    const MealSearch search = find_saved_meal(file, request.delete_meal);
    if (!search.error.empty()) {
        err << kProgram << ": cannot read " << file.string() << ": " << search.error << '\n';
        return 1;
    }
    if (!search.place) {
        err << kProgram << ": " << file.string() << " has no meal " << request.delete_meal << " (it holds "
            << counted(search.meals, "meal", "meals") << "); nothing deleted\n";
        return 1;
    }
    // The meal as it stands in the file, in UTF-8 like every other output.
    std::string shown = search.place->bytes;
    shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
    out << "Meal " << request.delete_meal << " in " << file.string() << ":\n";
    for (std::size_t at = 0; at < shown.size();) {
        const std::size_t end = std::min(shown.find('\n', at), shown.size());
        append_name_line(out, std::string_view(shown).substr(at, end - at));
        at = end + 1;
    }
    if (!request.yes) {
        if (env.in == nullptr || !env.interactive) {
            out.flush();
            err << kProgram << ": --delete asks on a terminal: give --yes to delete without asking; nothing deleted\n";
            return 1;
        }
        out << "Delete this meal? [y/N] " << std::flush;
        std::string answer;
        std::getline(*env.in, answer);
        if (answer != "y" && answer != "Y" && answer != "yes" && answer != "YES") {
            out << "Nothing deleted.\n";
            return 1;
        }
    }
    const std::filesystem::path backup = file.parent_path() / "MEALS.BAK";
    const DeletionResult result = delete_saved_meal(file, *search.place, backup);
    if (!result.ok()) {
        out.flush();
        err << kProgram << ": " << result.error << '\n';
        return 1;
    }
    out << "Deleted meal " << request.delete_meal << "; the previous file is " << backup.string() << "\n";
    return 0;
}

}  // namespace

int run_meals(std::span<const std::string_view> args, const MealsEnvironment& env, std::ostream& out,
              std::ostream& err) {
    Request request;
    try {
        request = parse_request(args);
    } catch (const UsageError& error) {
        return report_usage_error(err, kProgram, error.message);
    }
    if (request.help) {
        std::string usage(kUsage);
        usage.replace(usage.find("%s"), 2, env.meal_file.string());
        return write_info(out, err, kProgram, usage);
    }
    if (request.version) return write_info(out, err, kProgram, std::string(kProgram) + " " + NUTRILOG_VERSION + "\n");
    if (request.delete_meal != 0) return run_delete(request, env, out, err);
    return run_request(request, env, out, err);
}

}  // namespace nutrilog
