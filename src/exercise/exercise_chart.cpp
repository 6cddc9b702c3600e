#include "exercise/exercise_chart.hpp"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.hpp"
#include "exercise/exercise_table.hpp"
#include "fields/digit_field.hpp"
#include "files/listings.hpp"
#include "files/printer.hpp"
#include "console/printer_prompt.hpp"

namespace nutrilog {

namespace {

constexpr int kFirstPageLine = 6;
constexpr int kPageRows = 13;
constexpr int kNameColumn = 23;
constexpr int kValueColumn = 52;
constexpr int kBoxColumn = 21;
constexpr int kBoxWidth = 38;
constexpr int kLastPageStart = 40;

// One line of the box: `left` and `right` at its ends, `fill` between.
std::string box_line(char left, char fill, char right) {
    return left + std::string(kBoxWidth - 2, fill) + right;
}

std::string box_line_with(std::initializer_list<std::pair<int, std::string_view>> texts) {
    std::string line = box_line('\xB3', ' ', '\xB3');
    for (auto [column, text] : texts) line.replace(static_cast<size_t>(column - kBoxColumn), text.size(), text);
    return line;
}

FilledForm chart_screen() {
    FilledForm s;
    s.clear().text(1, 1, 1920, kBrightWhiteOnBlue, "");
    auto add = [&](int line, std::string_view text, TextAttr attr) { s.text(line, kBoxColumn, kBoxWidth, attr, text); };
    add(2, box_line('\xD5', '\xCD', '\xB8'), kBrightWhiteOnRed);
    add(3, box_line_with({{23, "Exercise"}, {43, "Calories Lost"}}), kBrightWhiteOnRed);
    add(4, box_line_with({{44, "Per Minute"}}), kBrightWhiteOnRed);
    add(5, box_line('\xC6', '\xCD', '\xB5'), kBrightWhiteOnRed);
    for (int line = kFirstPageLine; line < kFirstPageLine + kPageRows; ++line)
        add(line, box_line('\xB3', ' ', '\xB3'), kBrightWhiteOnRed);
    add(19, box_line('\xD4', '\xCD', '\xBE'), kBrightWhiteOnRed);
    add(21, "     Use PgUp or PgDn to move", kYellowOnBlue);
    add(22, "     from page 1 thru page 4.", kYellowOnBlue);
    add(23, "     F9 to print exercise chart.", kYellowOnBlue);
    add(24, "     ESC to return to menu.", kYellowOnBlue);
    s.text(21, 30, kBrightWhiteOnBlue, "PgUp");
    s.text(21, 38, kBrightWhiteOnBlue, "PgDn");
    s.text(23, 26, kBrightWhiteOnBlue, "F9");
    s.text(24, 26, kBrightWhiteOnBlue, "ESC");
    return s;
}

// Shows the thirteen rows from `row` on, wrapping past either end of the
// table; `row` ends at the row after the page's last one.
void show_page(Console& console, int& row) {
    for (int line = kFirstPageLine; line < kFirstPageLine + kPageRows; ++line) {
        if (row < 1) row = kLastPageStart;
        if (row > kExerciseRows) row = 1;
        console.display_at(line, kNameColumn, ExerciseTable::name(row), kYellowOnRed);
        console.display_at(line, kValueColumn, format_edit(ExerciseTable::calories_per_minute(row), 2, "ZZ.ZZ"),
                           kYellowOnRed);
        ++row;
    }
}

void print_chart(Console& console, PrintDestination& destination) {
    bool confirmed = ask_printer_ready(console);
    clear_message_line(console);
    if (!confirmed) return;
    console.display_at(25, 21, "P R I N T I N G   I N   P R O G R E S S", kBlinkingBrightWhiteOnBlack);
    console.present_now();
    Printer printer(destination);
    printer.open_output();
    print_exercise_listing(printer, ExerciseTable::rows());
    PrintResult result = printer.close();
    clear_message_line(console);
    if (!result.ok)
        report_failure(console, "CHART NOT PRINTED: " + result.reason);
    else
        console.note_until_key(result.where);
}

}  // namespace

void show_exercise_chart(Console& console, PrintDestination& printer) {
    const FilledForm screen = chart_screen();
    console.show_screen(screen.form, screen.buffer);
    int row = 1;
    show_page(console, row);
    while (true) {
        switch (console.accept_key().number) {
            case keynum::kPgDn:
                show_page(console, row);
                break;
            case keynum::kPgUp:
                row -= 2 * kPageRows;
                show_page(console, row);
                break;
            case keynum::kF9:
                print_chart(console, printer);
                break;
            case keynum::kEsc:
                return;
            default:
                console.beep();
                console.park_cursor();
                break;
        }
    }
}

}  // namespace nutrilog
