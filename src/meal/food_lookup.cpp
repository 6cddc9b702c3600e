#include "meal/food_lookup.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "fields/digit_field.hpp"
#include "files/food_database.hpp"
#include "files/food_record.hpp"
#include "meal/meal_state.hpp"
#include "meal/serving_dialog.hpp"

namespace nutrilog {
namespace {

constexpr int kHelpLineWidth = 80;
constexpr int kHelpLines = 3;

const std::string kBlankName(kFoodNameWidth, ' ');
const std::string kFastKeyword = fit("FAST", kFoodNameWidth);
const std::string kFirstFood = fit(kFirstFoodName, kFoodNameWidth);

constexpr int kNameLine = 21;
constexpr int kNameColumn = 23;

constexpr int kFirstRowLine = 3;
constexpr int kRows = kFoodEntriesPerRecord;
constexpr int kRowColumn = 22;
constexpr int kRowWidth = 38;      // columns 22 to 59
constexpr int kRowNameCells = 32;  // restored in bright white, the rest in yellow

bool is_blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

std::string capitals(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    return text;
}

// The first entry (1 to 16) of `record` whose name is not less than `name`.
std::optional<int> first_entry_not_less(const FoodRecord& record, std::string_view name) {
    for (int k = 1; k <= kRows; ++k)
        if (compare_food_keys(record.name(k), name) >= 0) return k;
    return std::nullopt;
}

// The prompt drawn over the screen as it is: line 1 and lines 20 to 24 are
// cleared to green, the name field sits between the brackets of line 21.
ScreenForm prompt_form() {
    ScreenForm form;
    form.output(1, 1, kColumns, kBrightWhiteOnGreen);
    form.output(20, 1, 5 * kColumns, kBrightWhiteOnGreen);
    form.output(21, 20, 41, kBrightWhiteOnGreen);
    form.output(22, 1, kHelpLineWidth, kLightBlueOnGreen);
    form.output(23, 1, kHelpLineWidth, kDarkGreyOnGreen);
    form.output(24, 1, kHelpLineWidth, kYellowOnGreen);
    form.output(22, 25, 5, kBrightWhiteOnGreen);
    form.output(22, 33, 3, kBrightWhiteOnGreen);
    form.output(23, 14, 4, kBrightWhiteOnGreen);
    form.output(23, 61, 8, kBrightWhiteOnGreen);
    form.input(kNameLine, kNameColumn, kFoodNameWidth, kBrightWhiteOnRed);
    return form;
}

std::string prompt_buffer(std::string_view help, const std::string& name) {
    std::string buffer(6 * kColumns, ' ');
    buffer += "  [" + kBlankName + "]     ";
    buffer += fit(help, kHelpLines * kHelpLineWidth);
    buffer += "ENTERESCFASTFASTFOOD";
    buffer += name;
    return buffer;
}

// The list screen with the sixteen entries of `record`, without the bar.
ScreenForm list_form() {
    ScreenForm form;
    form.clear().output(1, 1, 24 * kColumns, kBrightWhiteOnGreen);
    for (int line = 2; line <= 19; ++line) form.output(line, 20, 42, kBrightWhiteOnRed);
    form.output(20, 20, 42, kYellowOnGreen);
    form.output(21, 20, 42, kYellowOnGreen);
    form.output(20, 33, 6, kBrightWhiteOnGreen);
    form.output(20, 44, 4, kBrightWhiteOnGreen);
    form.output(20, 58, 4, kBrightWhiteOnGreen);
    form.output(21, 33, 5, kBrightWhiteOnGreen);
    form.output(21, 54, 3, kBrightWhiteOnGreen);
    form.output(22, 1, 3 * kColumns, kWhiteOnGreen);
    for (int k = 1; k <= kRows; ++k) {
        form.output(kFirstRowLine - 1 + k, kRowColumn, kFoodNameWidth + 1, kBrightWhiteOnBlue);
        form.output(kFirstRowLine - 1 + k, 55, 5, kYellowOnBlue);
    }
    return form;
}

std::string list_buffer(const FoodRecord& record) {
    std::string buffer(24 * kColumns, ' ');
    buffer += "\xC9" + std::string(40, '\xCD') + "\xBB";
    for (int k = 1; k <= kRows; ++k) buffer += "\xBA" + std::string(40, ' ') + "\xBA";
    buffer += "\xC8" + std::string(40, '\xCD') + "\xBC";
    buffer += " MOVEMENT:   Arrows.....PgUp..........PgDn";
    buffer += "             ENTER=choose item....ESC=quit";
    buffer += "ArrowsPgUpPgDnENTERESC";
    buffer += std::string(3 * kColumns, ' ');
    for (int k = 1; k <= kRows; ++k) {
        buffer += std::string(record.name(k)) + " ";
        buffer += format_edit(record.calories(k), 0, "ZZZZ-");
    }
    return buffer;
}

enum class ListEnd { chosen, back_to_prompt };

class FoodLookup {
public:
    explicit FoodLookup(MealContext& ctx) : ctx_(ctx), console_(ctx.console) {}

    void run() {
        name_ = kBlankName;
        while (true) {
            if (!ask_name()) return;
            if (is_blank(name_)) {
                name_ = kBlankName;
                continue;
            }
            name_ = capitals(name_);
            if (name_ == kFastKeyword && ctx_.fast_food_guide) {
                ctx_.fast_food_guide(ctx_);
                return;
            }
            position();
            if (browse() == ListEnd::chosen) {
                add_chosen_food(ctx_, chosen_food());
                return;
            }
        }
    }

private:
    // False when ESC ended the entry.
    bool ask_name() {
        const ScreenForm form = prompt_form();
        std::string buffer = prompt_buffer(ctx_.meal.food_name_help, name_);
        console_.show_screen(form, buffer);
        KeyStatus status = console_.accept_screen(form, buffer);
        name_ = buffer.substr(buffer.size() - kFoodNameWidth);
        return status.number != keynum::kEsc;
    }

    // Reads the record that holds the name's place: the first record whose
    // entries reach the name, the first record for names below the first
    // food, the last record for names past every key.
    void position() {
        if (compare_food_keys(name_, kFirstFood) < 0) {
            foods().start(StartRelation::greater, kBlankName);
            read_next();
            return;
        }
        if (foods().start(StartRelation::not_less, name_).category() == '2') {
            foods().record().blank_key();
            show_last_page();
            return;
        }
        read_next();
        // The record before the one found may still hold the name's place.
        if (read_previous().category() == '1') {
            read_next();
            return;
        }
        if (!first_entry_not_less(foods().record(), name_)) read_next();
    }

    // The last record, in any database, read at once.
    void show_last_page() {
        foods().record().blank_key();
        marked(foods().read_last());
    }

    FileStatus read_next() { return marked(foods().read_next()); }
    FileStatus read_previous() { return marked(foods().read_previous()); }

    // A read that finds no record blanks the key: nothing was read.
    FileStatus marked(FileStatus status) {
        if (status.category() == '1') foods().record().blank_key();
        return status;
    }

    ListEnd browse() {
        draw_page();
        while (true) {
            KeyEvent key = console_.wait_raw_key();
            if (!key.extended) {
                if (key.code == keycode::kEsc) return ListEnd::back_to_prompt;
                if (key.code == keycode::kEnter) return ListEnd::chosen;
                refuse_key();
                continue;
            }
            switch (key.code) {
                case scancode::kUp:
                    current_row_ = current_row_ == 1 ? kRows : current_row_ - 1;
                    move_highlight();
                    break;
                case scancode::kDown:
                    current_row_ = current_row_ == kRows ? 1 : current_row_ + 1;
                    move_highlight();
                    break;
                case scancode::kPgUp:
                    if (read_previous().category() == '1') read_next();
                    draw_page();
                    break;
                case scancode::kPgDn:
                    if (read_next().category() == '1') read_previous();
                    draw_page();
                    break;
                default:
                    refuse_key();
                    break;
            }
        }
    }

    void refuse_key() {
        console_.beep();
        console_.park_cursor();
    }

    void draw_page() {
        console_.show_screen(list_form(), list_buffer(foods().record()));
        previous_highlight_.reset();
        current_row_ = first_entry_not_less(foods().record(), name_).value_or(1);
        move_highlight();
        console_.park_cursor();
    }

    void move_highlight() {
        if (previous_highlight_) {
            std::string normal(kRowWidth, static_cast<char>(kYellowOnBlue.byte));
            std::fill_n(normal.begin(), kRowNameCells, static_cast<char>(kBrightWhiteOnBlue.byte));
            paint_row(*previous_highlight_, normal);
        }
        paint_row(current_row_, std::string(kRowWidth, static_cast<char>(kHighlightBar.byte)));
        previous_highlight_ = current_row_;
    }

    void paint_row(int row, const std::string& attrs) {
        console_.write_attributes(screen_offset(kFirstRowLine - 1 + row, kRowColumn), kRowWidth, attrs);
    }

    ChosenFood chosen_food() const {
        const FoodRecord& record = foods().record();
        return ChosenFood{std::string(record.name(current_row_)), to_integer(record.calories(current_row_))};
    }

    FoodDatabase& foods() const { return *ctx_.foods; }

    MealContext& ctx_;
    Console& console_;
    std::string name_;
    int current_row_ = 1;
    std::optional<int> previous_highlight_;
};

}  // namespace

std::string stored_food_name_help() {
    return "Key Food Name. Then hit ENTER.  ESC=NONE..Key 1 to 32 characters. BA gets BACON."
           "       Enter FAST in name field to review/choose items from FastFood places.    "
           "      BURGER KING..DAIRY QUEEN..HARDEE*S..KTY. FR. CHICK..MCDONALD*S..WENDY*S   ";
}

void fix_help_apostrophes(std::string& help) { std::replace(help.begin(), help.end(), '*', '\''); }

void run_food_lookup(MealContext& ctx) { FoodLookup(ctx).run(); }

}  // namespace nutrilog
