#include "fastfood/fastfood_guide.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "fastfood/chain_items.hpp"
#include "fastfood/fastfood_tables.hpp"
#include "fields/digit_field.hpp"
#include "meal/meal_state.hpp"
#include "meal/serving_dialog.hpp"

namespace nutrilog {
namespace {

constexpr int kFirstItemLine = 4;
constexpr int kLinesPerPage = 14;
constexpr int kLastItemLine = kFirstItemLine + kLinesPerPage - 1;
constexpr int kLastPageStart = 43;
constexpr int kItemColumn = 20;
constexpr int kItemWidth = 41;  // name 26, 10 blanks, calories 5
constexpr int kScreenImage = 1920;

std::string repeated(int n, char c) { return std::string(static_cast<size_t>(n), c); }

void show_chain_list(Console& con) {
    con.clear_screen();
    con.display_at(1, 1, repeated(kScreenImage, ' '), kBrightWhiteOnRed);

    con.display_at(3, 26, "\xD6" + repeated(28, '\xC4') + "\xB7", kBrightWhiteOnBlue);
    con.display_at(4, 26, "\xBA" + fit(" ##  Name", 28) + "\xBA", kBrightWhiteOnBlue);
    con.display_at(5, 26, "\xC7" + repeated(28, '\xC4') + "\xB6", kBrightWhiteOnBlue);
    for (int line = 6; line <= 15; ++line)
        con.display_at(line, 26, "\xBA" + repeated(28, ' ') + "\xBA", kBrightWhiteOnBlue);
    con.display_at(16, 26, "\xD3" + repeated(28, '\xC4') + "\xBD", kBrightWhiteOnBlue);

    con.display_at(18, 26, fit(" <  >", 30), kYellowOnRed);
    con.display_at(19, 26, "Enter the # for the fastfood  ", kYellowOnRed);
    con.display_at(20, 26, "chain you need and hit ENTER. ", kYellowOnRed);
    con.display_at(21, 26, "Hit ESC to ignore fastfoods.  ", kYellowOnRed);

    for (int n = 1; n <= kChainCount; ++n) {
        con.display_at(n + 5, 28, format_number(n, 0, "Z9"), kYellowOnBlue);
        con.display_at(n + 5, 32, FastFoodChainTable::display_name(n), kBrightWhiteOnBlue);
    }
}

// The chain number field between "<" and ">", offered with the bell until a
// number from 1 to 10 is typed. Empty on ESC.
std::optional<int> ask_chain_number(Console& con) {
    ScreenForm form;
    form.bell().input(18, 28, 2, kBrightWhiteOnBlue, FieldChars::numeric);
    while (true) {
        std::string buffer = "  ";
        con.show_screen(form, buffer);
        KeyStatus status = con.accept_screen(form, buffer);
        if (status.number == keynum::kEsc) return std::nullopt;
        long number = parse_typed(buffer, 2, 0).value();
        if (number >= 1 && number <= kChainCount) return static_cast<int>(number);
    }
}

void show_item_screen(Console& con, int chain_number) {
    con.clear_screen();
    con.display_at(1, 1, repeated(kScreenImage, ' '), kBrightWhiteOnGreen);
    con.display_at(1, 33, FastFoodChainTable::display_name(chain_number), kBrightWhiteOnGreen);

    con.display_at(2, 18, "\xC9" + repeated(13, '\xCD') + " Fast Food Items " + repeated(14, '\xCD') + "\xBB",
                   kYellowOnMagenta);
    for (int line = 3; line <= 18; ++line)
        con.display_at(line, 18, "\xBA" + repeated(44, ' ') + "\xBA", kYellowOnMagenta);
    con.display_at(19, 18, "\xC8" + repeated(44, '\xCD') + "\xBC", kYellowOnMagenta);

    con.display_at(20, 18, "        Use ARROW keys to move around.        ", kYellowOnGreen);
    con.display_at(21, 18, "    PgUp for last page, PgDn for next page.   ", kYellowOnGreen);
    con.display_at(22, 18, "   Use ENTER to make selection...ESC to quit  ", kYellowOnGreen);
    con.display_at(20, 30, "ARROW", kBrightWhiteOnGreen);
    con.display_at(21, 22, "PgUp", kBrightWhiteOnGreen);
    con.display_at(21, 42, "PgDn", kBrightWhiteOnGreen);
    con.display_at(22, 25, "ENTER", kBrightWhiteOnGreen);
    con.display_at(22, 51, "ESC", kBrightWhiteOnGreen);
}

// The item list of one chain: pages of fourteen slots on lines 4 to 17 and
// a bar that moves by rewriting attributes only.
class ItemBrowser {
public:
    ItemBrowser(Console& con, int chain_number) : con_(con), chain_number_(chain_number) {}

    // Loads the chain, shows its first page and reads keys until ENTER
    // chooses an item or ESC gives up (empty).
    std::optional<ChosenFood> run() {
        items_.load(chain_number_);
        show_item_screen(con_, chain_number_);
        page_start_ = 1;
        show_page();
        while (true) {
            KeyEvent key = con_.wait_raw_key();
            if (key == ordinary_key(keycode::kEsc)) return std::nullopt;
            if (key == ordinary_key(keycode::kEnter)) return chosen_food();
            if (key == extended_key(scancode::kUp)) {
                --current_row_;
                move_highlight();
            } else if (key == extended_key(scancode::kDown)) {
                ++current_row_;
                move_highlight();
            } else if (key == extended_key(scancode::kPgUp)) {
                page_start_ -= kLinesPerPage;
                show_page();
            } else if (key == extended_key(scancode::kPgDn)) {
                page_start_ += kLinesPerPage;
                show_page();
            } else {
                con_.beep();
                con_.park_cursor();
            }
        }
    }

private:
    int line_of(int row) const { return kFirstItemLine + row - page_start_; }

    void show_page() {
        if (page_start_ > kChainSlots) page_start_ = 1;
        if (page_start_ < 1) page_start_ = kLastPageStart;
        if (items_.blank(page_start_)) page_start_ = 1;
        for (int i = 0; i < kLinesPerPage; ++i) {
            int slot = page_start_ + i;
            std::string text = items_.blank(slot) ? repeated(kItemWidth, ' ')
                                                  : std::string(items_.name(slot)) + repeated(10, ' ') +
                                                        format_edit(items_.calories(slot), 0, "Z,ZZZ");
            con_.display_at(kFirstItemLine + i, kItemColumn, text, kBrightWhiteOnMagenta);
        }
        con_.park_cursor();
        current_row_ = page_start_;
        previous_highlight_.reset();
        move_highlight();
    }

    void move_highlight() {
        if (previous_highlight_) paint_line(*previous_highlight_, kBrightWhiteOnMagenta);
        if (current_row_ < page_start_)
            current_row_ = page_start_ + kLinesPerPage - 1;
        else if (line_of(current_row_) > kLastItemLine)
            current_row_ = page_start_;
        if (items_.blank(current_row_)) current_row_ = page_start_;
        paint_line(line_of(current_row_), kHighlightBar);
        previous_highlight_ = line_of(current_row_);
    }

    void paint_line(int line, TextAttr attr) {
        con_.write_attributes(screen_offset(line, kItemColumn), kItemWidth,
                              std::string(static_cast<size_t>(kItemWidth), static_cast<char>(attr.byte)));
    }

    ChosenFood chosen_food() const {
        ChosenFood food;
        food.name = std::string(FastFoodChainTable::code(chain_number_)) + " " + std::string(items_.name(current_row_));
        food.calories = to_integer(items_.calories(current_row_));
        return food;
    }

    Console& con_;
    int chain_number_;
    ChainItems items_;
    int page_start_ = 1;
    int current_row_ = 1;
    std::optional<int> previous_highlight_;
};

}  // namespace

bool fast_food_continuation(Console& console, int chain_number) {
    console.display_at(1, 1, repeated(kScreenImage, ' '), kBrightWhiteOnBlack);
    console.display_at(5, 19, "Would you like to see more from fastfood?", kBrightWhiteOnBlack);
    console.display_at(6, 30, FastFoodChainTable::display_name(chain_number), kYellowOnBlack);
    console.display_at(8, 21, "Hit ENTER for more or ESC to see MEAL", kBrightWhiteOnBlack);
    return console.accept_key().number != keynum::kEsc;
}

void run_fast_food_guide(MealContext& ctx) {
    show_chain_list(ctx.console);
    std::optional<int> chain_number = ask_chain_number(ctx.console);
    if (!chain_number) return;
    ItemBrowser browser(ctx.console, *chain_number);
    while (std::optional<ChosenFood> food = browser.run()) {
        add_chosen_food(ctx, *food);
        if (!fast_food_continuation(ctx.console, *chain_number)) return;
    }
}

}  // namespace nutrilog
