// SPDX-License-Identifier: MIT
#include "history/daily_totals_screen.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "console/message_line.hpp"
#include "console/paged_list.hpp"
#include "console/run_screen.hpp"
#include "console/screen_parts.hpp"
#include "base/text.hpp"
#include "files/meal_file.hpp"
#include "history/bar_chart.hpp"
#include "history/daily_totals.hpp"
#include "review/no_meal_file.hpp"

namespace nutrilog {

namespace {

constexpr int kDaysPerPage = 14;
constexpr int kBoxLine = 2;
constexpr int kBoxColumn = 3;
constexpr int kBoxHeight = 20;
constexpr int kBoxWidth = 76;
constexpr int kTextColumn = 5;
constexpr int kTextWidth = 72;
constexpr int kHeadingLine = 5;
constexpr int kFirstDayLine = 6;
constexpr int kPageLine = 20;
constexpr int kBarColumn = 45;
constexpr int kBarCells = 32;
constexpr char kFullBlock = '\xDB';
constexpr char kLeftHalfBlock = '\xDD';
constexpr char kGoalMark = '\xB3';

std::string centred(std::string_view text, std::size_t width) {
    std::size_t left = text.size() < width ? (width - text.size()) / 2 : 0;
    return fit(std::string(left, ' ') + std::string(text), width);
}

// `value` right-aligned in `width` cells: as it is while it fits, else in
// thousands (K) or millions (M), rounded down, so that a column keeps its
// place whatever the value.
std::string column_number(long value, std::size_t width) {
    std::string text = std::to_string(value);
    for (const char* unit : {"K", "M", "G"}) {
        if (text.size() <= width) break;
        value /= 1000;
        text = std::to_string(value) + unit;
    }
    if (text.size() > width) text = std::string(width, '*');
    return std::string(width - text.size(), ' ') + text;
}

// Date, weekday, meals, items and calories in the columns of the headings.
std::string day_columns(const DayTotal& day) {
    static constexpr const char* kWeekdays[7] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
    return format_iso_date(day.date) + " " + kWeekdays[weekday(day.date)] + "  " + column_number(day.meals, 5) + "  " +
           column_number(day.items, 5) + "  " + column_number(day.calories, 8);
}

long average_of(long calories, long days) { return days > 0 ? (2 * calories + days) / (2 * days) : 0; }

// A bar of full blocks ending in a half block, on the scale of the
// longest day of the file.
std::string day_bar(long calories, long full_scale) {
    long halves = bar_parts(calories, full_scale, kBarCells, 2);
    std::string bar(static_cast<std::size_t>(halves / 2), kFullBlock);
    if (halves % 2 != 0) bar += kLeftHalfBlock;
    return bar;
}

std::string plural(long count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// How much of the file the screen reads before it first shows (enough for
// the latest days of any file saved in date order), and between two looks
// for a key while it reads the rest.
constexpr std::uint64_t kOpeningBytes = 1u << 20;
constexpr std::uint64_t kStepBytes = 2u << 20;

class DailyTotalsScreen : public Panel {
public:
    DailyTotalsScreen(DailyTotalsFromEnd& reader, std::optional<long> goal)
        : reader_(reader),
          goal_(goal),
          days_(0, kDaysPerPage, PagedList::Ends::clamp, PagedList::Pages::scrolling) {
        take_days();
    }

    bool working() const override { return !reader_.done(); }

    // The file read a step further back; the days shown stay those shown
    // (the latest, or the earlier ones paged to).
    void work() override {
        const std::uint64_t start = reader_.file().bytes_left();
        while (start - reader_.file().bytes_left() < kStepBytes && reader_.read_block()) {
        }
        take_days();
    }

    void draw(Screen& s) override {
        s.clear();
        paint(s, 1, 1, 1920, kBrightWhiteOnBlue);
        box(s, kBoxLine, kBoxColumn, kBoxHeight, kBoxWidth, kDoubleBox, kBrightWhiteOnRed);
        s.display_at(3, kTextColumn, centred("DAILY CALORIE TOTALS OF THE SAVED MEALS", kTextWidth), kBrightWhiteOnRed);
        box_divider(s, 4, kBoxColumn, kBoxWidth, kDoubleBox, kBrightWhiteOnRed);
        s.display_at(kHeadingLine, kTextColumn, "DATE            MEALS  ITEMS  CALORIES", kBrightWhiteOnRed);
        if (goal_)
            s.display_at(kHeadingLine, kBarColumn,
                         fit(std::string(1, kGoalMark) + " GOAL " + std::to_string(*goal_) + " CALORIES", kBarCells),
                         kBrightWhiteOnRed);
        key_help(s, 23, kBoxColumn, fit("   Use PgUp and PgDn for earlier and later days. Hit ESC to quit.", kBoxWidth),
                 kYellowOnBlue);
        s.display_at(24, kBoxColumn, fit("   " + note(), kBoxWidth), kYellowOnBlue);
        busy_.paint(s);

        const std::vector<DayTotal>& days = days_shown_;
        if (days.empty()) {
            s.display_at(12, kTextColumn, centred("There are no saved meals in MEALS.TXT.", kTextWidth), kYellowOnRed);
            return;
        }
        const std::size_t first = static_cast<std::size_t>(days_.first());
        const std::size_t shown = static_cast<std::size_t>(days_.rows_on_page());
        long calories = 0;
        for (std::size_t i = 0; i < shown; ++i) {
            const DayTotal& day = days[first + i];
            const int line = kFirstDayLine + static_cast<int>(i);
            s.display_at(line, kTextColumn, day_columns(day), kYellowOnRed);
            const std::string bar = day_bar(day.calories, full_scale_);
            s.display_at(line, kBarColumn, bar, kYellowOnRed);
            // The goal's cell: the mark past the bar's end, the bar's own
            // block in bright white where the bar reaches it.
            if (goal_) {
                const int column = kBarColumn + goal_cell_;
                if (static_cast<int>(bar.size()) <= goal_cell_)
                    s.display_at(line, column, std::string(1, kGoalMark), kBrightWhiteOnRed);
                else
                    s.at(line, column).attr = kBrightWhiteOnRed.byte;
            }
            calories += day.calories;
        }
        const long count = static_cast<long>(shown);
        std::string where = "Days " + std::to_string(first + 1) + " to " + std::to_string(first + shown) + " of " +
                            std::to_string(days.size()) + " with meals";
        // The page's average is said to be the page's, beside the overall one,
        // whenever the page does not show every day.
        std::string average = "Average " + std::to_string(average_of(all_calories_, static_cast<long>(days.size()))) +
                              " a day";
        if (shown < days.size())
            average = "Average " + std::to_string(average_of(calories, count)) + " a day here, " +
                      std::to_string(average_of(all_calories_, static_cast<long>(days.size()))) + " in all";
        // Years of days and large averages leave no room for both in full:
        // the words that say least go first, so that a blank always parts
        // the two.
        const auto crowded = [&] { return where.size() + 1 + average.size() > kTextWidth; };
        if (crowded()) where.erase(where.size() - std::string_view(" with meals").size());
        if (crowded()) average.erase(average.find(" a day"), std::string_view(" a day").size());
        s.display_at(kPageLine, kTextColumn, fit(where, kTextWidth - average.size()) + average, kBrightWhiteOnRed);
    }

    // A move past either end of the days gets the bell.
    Outcome on_key(Key key) override {
        const auto moved = [](bool moved) { return moved ? Outcome::stay() : Outcome::refuse(); };
        switch (key.name) {
            case KeyName::esc: return Outcome::done();
            case KeyName::page_up: return moved(days_.previous_page());
            case KeyName::page_down: return moved(days_.next_page());
            case KeyName::up: return moved(days_.scroll_up());
            case KeyName::down: return moved(days_.scroll_down());
            case KeyName::home: days_.to_first_page(); return Outcome::stay();
            case KeyName::end: days_.to_last_page(); return Outcome::stay();
            default: return Outcome::stay();
        }
    }

private:
    // The days as read so far, and the scale and the average of them all.
    void take_days() {
        const bool at_latest = days_.first() >= days_.last_page_start();
        const std::optional<CalendarDate> first_shown =
            days_shown_.empty() ? std::nullopt : std::optional(days_shown_[static_cast<std::size_t>(days_.first())].date);
        days_shown_ = reader_.totals().days();
        full_scale_ = 0;
        all_calories_ = 0;
        for (const DayTotal& day : days_shown_) {
            full_scale_ = std::max(full_scale_, day.calories);
            all_calories_ += day.calories;
        }
        if (goal_) {
            full_scale_ = std::max(full_scale_, *goal_);
            goal_cell_ = static_cast<int>(std::max(1L, bar_parts(*goal_, full_scale_, kBarCells, 1))) - 1;
        }
        days_ = PagedList(static_cast<int>(days_shown_.size()), kDaysPerPage, PagedList::Ends::clamp,
                          PagedList::Pages::scrolling);
        if (at_latest || !first_shown) {
            days_.to_last_page();
        } else {
            days_.to_first_page();
            while (days_shown_[static_cast<std::size_t>(days_.first())].date < *first_shown && days_.scroll_down()) {
            }
        }
        if (reader_.done()) {
            busy_.clear();
        } else {
            const std::uint64_t total = std::max<std::uint64_t>(1, reader_.file().text_bytes());
            const auto percent = static_cast<int>(100 * (total - reader_.file().bytes_left()) / total);
            busy_.say("Reading the earlier meals of MEALS.TXT: " + std::to_string(percent) + "% read", kBusyAttr);
        }
    }

    // What the reading of the file leaves to be said, once it is read: a
    // read that failed on the way, or the lines that were not meal lines.
    std::string note() const {
        if (!reader_.done()) return {};
        const MealScan scan = reader_.file().scan();
        if (!scan.read_whole()) return "MEALS.TXT could not be read to its end: " + scan.reason;
        long skipped = scan.skipped_lines;
        if (skipped == 0) return {};
        return plural(skipped, "line", "lines") + " of MEALS.TXT " + (skipped == 1 ? "is" : "are") +
               " not part of a saved meal.";
    }

    DailyTotalsFromEnd& reader_;
    std::optional<long> goal_;
    std::vector<DayTotal> days_shown_;
    PagedList days_;
    MessageLine busy_;
    long full_scale_ = 0;
    long all_calories_ = 0;  // of every day of the file
    int goal_cell_ = 0;      // from 0, of the bar's cells
};

}  // namespace

void show_daily_totals(Console& console, MealFile& meal_file, const std::filesystem::path& workdir,
                       std::optional<long> goal) {
    // The latest days from the end of the file at once, the rest while the
    // screen waits for keys.
    DailyTotalsFromEnd reader(meal_file.path());
    if (!reader.open()) {
        // The meal file says what is wrong with it, as the review does.
        meal_file.open_input_locked();
        meal_file.close();
        report_meal_file_not_opened(console, meal_file, workdir);
        return;
    }
    reader.read_latest(kDaysPerPage, kOpeningBytes);
    DailyTotalsScreen screen(reader, goal);
    run_screen(console, screen);
}

void show_daily_totals(Console& console, const std::filesystem::path& meal_file_path,
                       const std::filesystem::path& workdir, std::optional<long> goal) {
    MealFile meal_file(meal_file_path);
    show_daily_totals(console, meal_file, workdir, goal);
}

}  // namespace nutrilog
