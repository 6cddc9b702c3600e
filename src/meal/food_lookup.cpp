#include "meal/food_lookup.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "console/run_screen.hpp"
#include "console/screen_form.hpp"
#include "console/screen_parts.hpp"
#include "console/text.hpp"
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

constexpr int kRows = kFoodEntriesPerRecord;
constexpr int kFirstRowLine = 3;
constexpr int kRowColumn = 22;
constexpr int kRowWidth = 38;      // columns 22 to 59
constexpr int kRowNameCells = 32;  // restored in bright white, the rest in yellow

// A read that finds no record blanks the key: nothing was read.
FileStatus marked(FoodDatabase& foods, FileStatus status) {
    if (status.category() == '1') foods.record().blank_key();
    return status;
}
FileStatus read_next(FoodDatabase& foods) { return marked(foods, foods.read_next()); }
FileStatus read_previous(FoodDatabase& foods) { return marked(foods, foods.read_previous()); }

// The first entry (1 to 16) of `record` whose name is not less than `name`.
std::optional<int> first_entry_not_less(const FoodRecord& record, std::string_view name) {
    for (int k = 1; k <= kRows; ++k)
        if (compare_food_keys(record.name(k), name) >= 0) return k;
    return std::nullopt;
}

// The prompt drawn over the screen as it is: line 1 and lines 20 to 24 are
// cleared to green, the name field sits between the brackets of line 21.
class NamePrompt : public Panel {
public:
    NamePrompt(std::string_view help, std::string_view name) : help_(fit(help, kHelpLines * kHelpLineWidth)) {
        name_ = form_.add(21, 23, kFoodNameWidth, kBrightWhiteOnRed, FieldChars::text, name);
    }

    void draw(Screen& s) override {
        paint(s, 1, 1, kColumns, kBrightWhiteOnGreen);
        paint(s, 20, 1, 5 * kColumns, kBrightWhiteOnGreen);
        s.display_at(21, 22, "[", kBrightWhiteOnGreen);
        s.display_at(21, 23 + static_cast<int>(kFoodNameWidth), "]", kBrightWhiteOnGreen);
        const std::string_view help(help_);
        key_help(s, 22, 1, help.substr(0, kHelpLineWidth), kLightBlueOnGreen, kBrightWhiteOnGreen);
        const std::string_view fast_line = help.substr(kHelpLineWidth, kHelpLineWidth);
        s.display_at(23, 1, fast_line, kDarkGreyOnGreen);
        // The words to type show in capitals over the help.
        for (std::string_view word : {"FAST", "FastFood"}) {
            const std::size_t at = fast_line.find(word);
            if (at != std::string_view::npos)
                s.display_at(23, 1 + static_cast<int>(at), to_capitals(word), kBrightWhiteOnGreen);
        }
        s.display_at(24, 1, help.substr(2 * kHelpLineWidth), kYellowOnGreen);
        form_.paint(s);
    }

    // Done when a key ended the entry: 0 for ESC, 1 for any other.
    Outcome on_key(Key key) override {
        const Outcome edited = form_.on_key(key);
        if (!edited.is_done()) return edited;
        return Outcome::done(form_.ending_key() == KeyName::esc ? 0 : 1);
    }

    std::optional<CursorPos> cursor() const override { return form_.cursor(); }
    const std::string& name() const { return form_.text(name_); }

private:
    std::string help_;
    ScreenForm form_;
    Field name_;
};

enum class ListEnd { back_to_prompt, chosen };

// The sixteen entries of the database's current record, with the bar on the
// first entry that reaches the typed name. PgUp and PgDn read the record
// before or after it; a read past either end stays on the end record.
class FoodList : public Panel {
public:
    FoodList(FoodDatabase& foods, std::string_view name)
        : foods_(foods), name_(name), bar_(kFirstRowLine, kRowColumn, kRowWidth, normal_row()) {
        new_page();
    }

    void draw(Screen& s) override {
        if (page_drawn_) {
            bar_.paint(s);
            return;
        }
        s.clear();
        paint(s, 1, 1, 24 * kColumns, kBrightWhiteOnGreen);
        box(s, 2, 20, kRows + 2, 42, kDoubleBox, kBrightWhiteOnRed);
        key_help(s, 20, 20, " MOVEMENT:   Arrows.....PgUp..........PgDn", kYellowOnGreen, kBrightWhiteOnGreen);
        key_help(s, 21, 20, "             ENTER=choose item....ESC=quit", kYellowOnGreen, kBrightWhiteOnGreen);
        paint(s, 22, 1, 3 * kColumns, kWhiteOnGreen);
        const FoodRecord& record = foods_.record();
        for (int k = 1; k <= kRows; ++k) {
            const int line = kFirstRowLine - 1 + k;
            s.display_at(line, kRowColumn, std::string(record.name(k)) + " ", kBrightWhiteOnBlue);
            s.display_at(line, 55, format_edit(record.calories(k), 0, "ZZZZ-"), kYellowOnBlue);
        }
        bar_.rows_drawn();
        bar_.paint(s);
        page_drawn_ = true;
    }

    Outcome on_key(Key key) override {
        switch (key.name) {
            case KeyName::esc:
                return Outcome::done(static_cast<int>(ListEnd::back_to_prompt));
            case KeyName::enter:
                return Outcome::done(static_cast<int>(ListEnd::chosen));
            case KeyName::up:
                bar_.up(kRows);
                return Outcome::stay();
            case KeyName::down:
                bar_.down(kRows);
                return Outcome::stay();
            case KeyName::page_up:
                if (read_previous(foods_).category() == '1') read_next(foods_);
                new_page();
                return Outcome::stay();
            case KeyName::page_down:
                if (read_next(foods_).category() == '1') read_previous(foods_);
                new_page();
                return Outcome::stay();
            default:
                return Outcome::refuse();
        }
    }

    ChosenFood chosen_food() const {
        const FoodRecord& record = foods_.record();
        const int row = bar_.selected();
        return ChosenFood{std::string(record.name(row)), to_integer(record.calories(row))};
    }

private:
    static std::string normal_row() {
        std::string attrs(kRowWidth, static_cast<char>(kYellowOnBlue.byte));
        std::fill_n(attrs.begin(), kRowNameCells, static_cast<char>(kBrightWhiteOnBlue.byte));
        return attrs;
    }

    void new_page() {
        page_drawn_ = false;
        bar_.select(first_entry_not_less(foods_.record(), name_).value_or(1));
    }

    FoodDatabase& foods_;
    std::string name_;
    BarList bar_;
    bool page_drawn_ = false;
};

class FoodLookup {
public:
    explicit FoodLookup(MealContext& ctx) : ctx_(ctx) {}

    void run() {
        name_ = kBlankName;
        while (true) {
            NamePrompt prompt(ctx_.meal.food_name_help, name_);
            const bool entered = run_screen(ctx_.console, prompt) != 0;
            name_ = prompt.name();
            if (!entered) return;
            if (is_blank(name_)) {
                name_ = kBlankName;
                continue;
            }
            name_ = to_capitals(name_);
            if (name_ == kFastKeyword && ctx_.fast_food_guide) {
                ctx_.fast_food_guide(ctx_);
                return;
            }
            position();
            FoodList list(foods(), name_);
            if (run_screen(ctx_.console, list) == static_cast<int>(ListEnd::chosen)) {
                add_chosen_food(ctx_, list.chosen_food());
                return;
            }
        }
    }

private:
    // Reads the record that holds the name's place: the first record whose
    // entries reach the name, the first record for names below the first
    // food, the last record for names past every key.
    void position() {
        if (compare_food_keys(name_, kFirstFood) < 0) {
            foods().start(StartRelation::greater, kBlankName);
            read_next(foods());
            return;
        }
        if (foods().start(StartRelation::not_less, name_).category() == '2') {
            foods().record().blank_key();
            show_last_page();
            return;
        }
        read_next(foods());
        // The record before the one found may still hold the name's place.
        if (read_previous(foods()).category() == '1') {
            read_next(foods());
            return;
        }
        if (!first_entry_not_less(foods().record(), name_)) read_next(foods());
    }

    // The last record, in any database, read at once.
    void show_last_page() {
        foods().record().blank_key();
        marked(foods(), foods().read_last());
    }

    FoodDatabase& foods() const { return *ctx_.foods; }

    MealContext& ctx_;
    std::string name_;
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
