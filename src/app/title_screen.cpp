#include "app/title_screen.hpp"

#include <array>
#include <string>

namespace nutrilog {
namespace {

// NUTRILOG in large letters of single horizontal, double vertical strokes.
constexpr std::array<const char*, 3> kBanner = {
    " \xD6\xB7\xD2 \xD2 \xD2 \xC4\xD2\xC4 \xD6\xC4\xB7  \xD2  \xD2   \xD6\xC4\xB7 \xD6\xC4\xC4 ",
    " \xBA\xBA\xBA \xBA \xBA  \xBA  \xC7\xC4\xBD  \xBA  \xBA   \xBA \xBA \xBA\xC4\xB7 ",
    " \xD0\xD3\xBD \xD3\xC4\xBD  \xD0  \xD0 \xD3  \xD0  \xD3\xC4\xC4 \xD3\xC4\xBD \xD3\xC4\xBD ",
};

constexpr std::array<const char*, 4> kTitleCredit = {
    "Brought to you by",
    "the NUTRILOG project:",
    "a free calorie counter",
    "for the text terminal.",
};

constexpr std::array<const char*, 5> kClosingCredit = {
    "   Brought to you by",
    "   the NUTRILOG project:",
    "   a free calorie counter",
    "   for the text terminal.",
    "",
};

std::string box_line(char left, const std::string& inner, char right) {
    return std::string(1, left) + inner + std::string(1, right);
}

}  // namespace

void show_title_and_menu(Console& console) {
    FilledForm screen;
    auto field = [&](int line, int column, int width, TextAttr attr, const std::string& text) {
        screen.text(line, column, width, attr, text);
    };
    screen.clear();
    field(1, 1, 1920, kBrightWhiteOnBlue, "");
    for (int i = 0; i < 3; ++i) field(2 + i, 24, 33, kYellowOnBlue, kBanner[static_cast<size_t>(i)]);
    field(5, 24, 33, kBrightWhiteOnBlue, "    N U T R I L O G");
    for (int i = 0; i < 4; ++i) field(7 + i, 24, 38, kBrightWhiteOnBlue, kTitleCredit[static_cast<size_t>(i)]);
    const std::string rule(36, '\xCD');
    const std::string blank(36, ' ');
    field(12, 22, 38, kBrightWhiteOnRed, box_line('\xC9', rule, '\xBB'));
    field(13, 22, 38, kBrightWhiteOnRed, box_line('\xBA', "  C   Calories per food for a meal. ", '\xBA'));
    field(14, 22, 38, kBrightWhiteOnRed, box_line('\xBA', blank, '\xBA'));
    field(15, 22, 38, kBrightWhiteOnRed, box_line('\xBA', "  E   Exercise chart.               ", '\xBA'));
    field(16, 22, 38, kBrightWhiteOnRed, box_line('\xBA', blank, '\xBA'));
    field(17, 22, 38, kBrightWhiteOnRed, box_line('\xBA', "  M   Meal review from prior meals. ", '\xBA'));
    field(18, 22, 38, kBrightWhiteOnRed, box_line('\xBA', blank, '\xBA'));
    field(19, 22, 38, kBrightWhiteOnRed, box_line('\xBA', "  Q   Quit NUTRILOG                 ", '\xBA'));
    field(20, 22, 38, kBrightWhiteOnRed, box_line('\xC8', rule, '\xBC'));
    field(13, 25, 1, kYellowOnRed, "C");
    field(15, 25, 1, kYellowOnRed, "E");
    field(17, 25, 1, kYellowOnRed, "M");
    field(19, 25, 1, kYellowOnRed, "Q");
    field(22, 24, 38, kBrightWhiteOnBlue, "   Hit appropriate action key         ");
    field(23, 24, 38, kYellowOnBlue, "          C E M or Q                  ");
    console.show_screen(screen.form, screen.buffer);
}

void show_closing_screen(Console& console) {
    FilledForm screen;
    auto field = [&](int line, int column, int width, const std::string& text) {
        screen.text(line, column, width, kBrightWhiteOnBlack, text);
    };
    screen.clear();
    field(4, 25, 31, "   N U T R I L O G");
    field(5, 25, 31, "   " + std::string(24, '~'));
    for (int i = 0; i < 5; ++i) field(6 + i, 25, 31, kClosingCredit[static_cast<size_t>(i)]);
    field(12, 1, 1, " ");
    console.show_screen(screen.form, screen.buffer);
}

void show_start_error_box(Console& console) {
    console.clear_screen();
    console.display_at(4, 10, "SOMETHING WRONG WITH \"CALORIE FILES\"", kBrightWhiteOnBlack);
    console.display_at(5, 10, "RUN \"FIXFILE\" TO CORRECT PROBABLE   ", kBrightWhiteOnBlack);
    console.display_at(6, 10, "INDEX ERROR.", kBrightWhiteOnBlack);
}

}  // namespace nutrilog
