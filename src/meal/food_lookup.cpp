// SPDX-License-Identifier: MIT
#include "meal/food_lookup.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/message_line.hpp"
#include "console/paged_list.hpp"
#include "console/run_screen.hpp"
#include "console/screen_form.hpp"
#include "console/screen_parts.hpp"
#include "base/program_stop.hpp"
#include "base/text.hpp"
#include "fields/digit_field.hpp"
#include "files/food_database.hpp"
#include "files/food_record.hpp"
#include "meal/food_word_index.hpp"
#include "history/latest_meals.hpp"
#include "base/clock.hpp"
#include "meal/recent_foods.hpp"
#include "meal/meal_state.hpp"
#include "meal/serving_dialog.hpp"

namespace nutrilog {
namespace {

constexpr int kHelpLineWidth = 80;
constexpr int kHelpLines = 3;

const std::string kBlankName(kFoodNameWidth, ' ');
const std::string kFastKeyword = fit("FAST", kFoodNameWidth);

constexpr int kRows = kFoodEntriesPerRecord;
constexpr int kFirstRowLine = 3;
constexpr int kRowColumn = 22;
constexpr int kRowWidth = 38;      // columns 22 to 59
constexpr int kRowNameCells = 32;  // restored in bright white, the rest in yellow

// The first food (1 to 16) of the record last read whose name is not less
// than `name`.
std::optional<int> first_entry_not_less(const FoodDatabase& foods, std::string_view name) {
    for (int k = 1; k <= kRows; ++k)
        if (compare_food_names(foods.food(k).name, name) >= 0) return k;
    return std::nullopt;
}

enum class PromptEnding { esc, lookup, search };

// The prompt drawn over the screen as it is: line 1 and lines 20 to 24 are
// cleared to green, the name field sits between the brackets of line 21.
// A message on line 25 (what F3 found nothing for) stays while the name is
// edited.

class NamePrompt : public PanelOf<PromptEnding> {
public:

    NamePrompt(std::string_view help, std::string_view name, std::string message = {})
        : help_(fit(help, kHelpLines * kHelpLineWidth)) {
        name_ = form_.add(21, 23, kFoodNameWidth, kBrightWhiteOnRed, FieldChars::text, name);
        message_.say(std::move(message), kHintAttr);
    }

    void draw(Screen& s) override {
        paint(s, 1, 1, kColumns, kBrightWhiteOnGreen);
        paint(s, 20, 1, 5 * kColumns, kBrightWhiteOnGreen);
        s.display_at(21, 22, "[", kBrightWhiteOnGreen);
        s.display_at(21, 23 + static_cast<int>(kFoodNameWidth), "]", kBrightWhiteOnGreen);
        const std::string_view help(help_);
        key_help(s, 22, 1, help.substr(0, kHelpLineWidth), kLightBlueOnGreen);
        const std::string_view fast_line = help.substr(kHelpLineWidth, kHelpLineWidth);
        s.display_at(23, 1, fast_line, kDarkGreyOnGreen);
        // The words to type show in capitals over the help.
        for (std::string_view word : {"FAST", "FastFood"}) {
            const std::size_t at = fast_line.find(word);
            if (at != std::string_view::npos)
                s.display_at(23, 1 + static_cast<int>(at), to_capitals(word), kBrightWhiteOnGreen);
        }
        s.display_at(24, 1, help.substr(2 * kHelpLineWidth), kYellowOnGreen);
        message_.paint(s);
        form_.paint(s);
    }

    // Done when a key ended the entry: ESC, F3 (search by words), or any
    // other ending key (look the name up).
    Outcome on_key(Key key) override {
        const auto edited = form_.on_key(key);
        if (!edited.is_done()) return edited;
        const Key ending = form_.ending_key();
        return Outcome::done(ending == KeyName::esc  ? PromptEnding::esc
                             : ending == KeyName::f3 ? PromptEnding::search
                                                     : PromptEnding::lookup);
    }

    std::optional<CursorPos> cursor() const override { return form_.cursor(); }
    const std::string& name() const { return form_.text(name_); }

    // The message goes with the prompt that showed it.
    void leave(Screen& s) {
        message_.clear();
        message_.paint(s);
    }

private:
    std::string help_;
    MessageLine message_;
    ScreenForm form_;
    Field name_;
};

// The sixteen rows a food list shows and how its pages turn.
class FoodPages {
public:
    virtual ~FoodPages() = default;
    // Row k (1 to 16) of the page.
    virtual Food row(int k) const = 0;
    // The rows the bar moves over.
    virtual int rows() const = 0;
    // The row the bar goes to when a page is shown.
    virtual int landing_row() const = 0;
    virtual void previous_page() = 0;
    virtual void next_page() = 0;
    // The size row k's food comes into the serving-size dialog at.
    virtual int start_size(int) const { return 100; }
    // Why row k's food cannot be chosen, or empty.
    virtual std::string refusal(int) const { return {}; }
};

// The database's current record, with the bar on the first entry that
// reaches the typed name. The pages are the records before and after it; a
// read past either end stays on the end record.
class RecordPages : public FoodPages {
public:
    RecordPages(FoodDatabase& foods, std::string_view name) : foods_(foods), name_(name) {}

    Food row(int k) const override { return foods_.food(k); }
    int rows() const override { return kRows; }
    int landing_row() const override { return first_entry_not_less(foods_, name_).value_or(1); }
    void previous_page() override {
        if (foods_.read_previous() == FileResult::no_more) foods_.read_next();
    }
    void next_page() override {
        if (foods_.read_next() == FileResult::no_more) foods_.read_previous();
    }

private:
    FoodDatabase& foods_;
    std::string name_;
};

// The foods found by their words, sixteen to a page, the bar on the best of
// each page. The last page shows blank rows after the last food, and the bar
// keeps to the foods.
class FoundPages : public FoodPages {
public:
    FoundPages(const FoodWordIndex& index, std::vector<std::uint32_t> found)
        : index_(index), found_(std::move(found)), pages_(static_cast<int>(found_.size()), kRows, PagedList::Ends::clamp) {}

    Food row(int k) const override {
        const std::size_t at = static_cast<std::size_t>(pages_.first() + k - 1);
        if (at >= found_.size()) return Food{};
        return index_.food(found_[at]);
    }
    int rows() const override { return pages_.rows_on_page(); }
    int landing_row() const override { return 1; }
    void previous_page() override { pages_.previous_page(); }
    void next_page() override { pages_.next_page(); }

private:
    const FoodWordIndex& index_;
    std::vector<std::uint32_t> found_;
    PagedList pages_;
};

// The foods of the recent meals, sixteen to a page: the database's food of
// each saved name, at the size last saved; a name the database no longer
// holds is shown without calories and cannot be chosen.
class RecentPages : public FoodPages {
public:
    struct Row {
        Food food;
        int ounces_hundredths = 100;
        bool known = false;
    };
    explicit RecentPages(std::vector<Row> rows)
        : rows_(std::move(rows)), pages_(static_cast<int>(rows_.size()), kRows, PagedList::Ends::clamp) {}

    Food row(int k) const override { return at(k) ? at(k)->food : Food{}; }
    int rows() const override { return pages_.rows_on_page(); }
    int landing_row() const override { return 1; }
    void previous_page() override { pages_.previous_page(); }
    void next_page() override { pages_.next_page(); }
    int start_size(int k) const override { return at(k) ? at(k)->ounces_hundredths : 100; }
    std::string refusal(int k) const override {
        if (!at(k) || at(k)->known) return {};
        return "NO LONGER IN THE FOOD DATABASE: ADD IT BY HAND WITH F2";
    }

private:
    const Row* at(int k) const {
        const std::size_t i = static_cast<std::size_t>(pages_.first() + k - 1);
        return i < rows_.size() ? &rows_[i] : nullptr;
    }
    std::vector<Row> rows_;
    PagedList pages_;
};

enum class ListEnding { back_to_prompt, chosen, search };

// A food list: a page of FoodPages in a box, the bar on one row. A message
// on line 25 stays until the next key.
class FoodList : public PanelOf<ListEnding> {
public:

    explicit FoodList(FoodPages& pages) : pages_(pages), bar_(kFirstRowLine, kRowColumn, kRowWidth, normal_row()) {
        new_page();
    }

    void say(std::string message) { message_.say(std::move(message), kHintAttr); }

    void draw(Screen& s) override {
        if (page_drawn_)
            bar_.paint(s);
        else
            draw_page(s);
        message_.paint(s);
    }

    // The list is left for the prompt, which is drawn over it: the message
    // goes with the list.
    void leave(Screen& s) {
        message_.clear();
        message_.paint(s);
    }

    Outcome on_key(Key key) override {
        message_.clear();
        switch (key.name) {
            case KeyName::esc:
                return Outcome::done(ListEnding::back_to_prompt);
            case KeyName::enter:
                return Outcome::done(ListEnding::chosen);
            case KeyName::f3:
                return Outcome::done(ListEnding::search);
            case KeyName::up:
                rows_.up();
                bar_.select(rows_.row());
                return Outcome::stay();
            case KeyName::down:
                rows_.down();
                bar_.select(rows_.row());
                return Outcome::stay();
            case KeyName::page_up:
                pages_.previous_page();
                new_page();
                return Outcome::stay();
            case KeyName::page_down:
                pages_.next_page();
                new_page();
                return Outcome::stay();
            default:
                return Outcome::refuse();
        }
    }

    Food chosen_food() const { return pages_.row(bar_.selected()); }
    int chosen_row() const { return bar_.selected(); }

private:
    void draw_page(Screen& s) {
        s.clear();
        paint(s, 1, 1, 24 * kColumns, kBrightWhiteOnGreen);
        box(s, 2, 20, kRows + 2, 42, kDoubleBox, kBrightWhiteOnRed);
        key_help(s, 20, 20, " MOVEMENT:   Arrows.....PgUp..........PgDn", kYellowOnGreen);
        key_help(s, 21, 20, "             ENTER=choose item....ESC=quit", kYellowOnGreen);
        paint(s, 22, 1, 3 * kColumns, kWhiteOnGreen);
        for (int k = 1; k <= kRows; ++k) {
            const int line = kFirstRowLine - 1 + k;
            const Food food = pages_.row(k);
            s.display_at(line, kRowColumn, fit(food.name, kFoodNameWidth + 1), kBrightWhiteOnBlue);
            s.display_at(line, 55, format_number(food.calories, 0, "ZZZZ-"), kYellowOnBlue);
        }
        bar_.rows_drawn();
        bar_.paint(s);
        page_drawn_ = true;
    }

    static std::string normal_row() {
        std::string attrs(kRowWidth, static_cast<char>(kYellowOnBlue.byte));
        std::fill_n(attrs.begin(), kRowNameCells, static_cast<char>(kBrightWhiteOnBlue.byte));
        return attrs;
    }

    // The bar goes round the rows of the page that hold foods.
    void new_page() {
        page_drawn_ = false;
        rows_ = PagedList(pages_.rows(), kRows, PagedList::Ends::wrap);
        rows_.select_row(pages_.landing_row());
        bar_.select(rows_.row());
    }

    FoodPages& pages_;
    BarList bar_;
    PagedList rows_{kRows, kRows, PagedList::Ends::wrap};
    bool page_drawn_ = false;
    MessageLine message_;
};

class FoodLookup {
public:
    explicit FoodLookup(MealContext& ctx) : ctx_(ctx) {}

    void run() {
        name_ = kBlankName;
        std::string message;
        while (true) {
            NamePrompt prompt(ctx_.meal.food_name_help, name_, message);
            const PromptEnding ending = run_screen(ctx_.console, prompt, message.empty() ? Bell::none : Bell::on_entry);
            prompt.leave(ctx_.console.screen());
            message.clear();
            name_ = prompt.name();
            if (ending == PromptEnding::esc) return;
            if (is_blank(name_)) {
                name_ = kBlankName;
                // F3 with nothing typed: the foods of the recent meals.
                if (ending == PromptEnding::search) {
                    std::unique_ptr<FoodPages> recent = recent_pages(message);
                    if (recent && browse(std::move(recent), false, {}) == ListEnding::chosen) return;
                }
                continue;
            }
            name_ = to_capitals(name_);
            if (name_ == kFastKeyword && ctx_.fast_food_guide) {
                ctx_.fast_food_guide(ctx_);
                return;
            }
            std::unique_ptr<FoodPages> pages;
            std::string note;
            if (ending == PromptEnding::search) {
                pages = found_pages(message, note);
                if (!pages) continue;
            } else {
                position();
                pages = std::make_unique<RecordPages>(foods(), name_);
            }
            if (browse(std::move(pages), ending == PromptEnding::lookup, note) == ListEnding::chosen) return;
        }
    }

private:
    // Runs the list of `pages` until a food is chosen (and handed to the
    // serving-size dialog) or ESC goes back to the prompt. F3 in the list
    // shows the foods found by the name's words in its place; when none is
    // found the list stays, with the bell and the message.
    ListEnding browse(std::unique_ptr<FoodPages> pages, bool after_lookup, const std::string& note) {
        auto list = std::make_unique<FoodList>(*pages);
        if (!note.empty()) list->say(note);
        if (after_lookup) {
            const Food landed = pages->row(pages->landing_row());
            if (!landed.name.starts_with(trim_trailing_blanks(name_))) list->say(prefix_miss_hint());
        }
        Bell bell = Bell::none;
        while (true) {
            const ListEnding ending = run_screen(ctx_.console, *list, bell);
            bell = Bell::none;
            if (ending == ListEnding::chosen) {
                const int row = list->chosen_row();
                if (std::string why = pages->refusal(row); !why.empty()) {
                    list->say(std::move(why));
                    bell = Bell::on_entry;
                    continue;
                }
                if (add_chosen_food(ctx_, list->chosen_food(), pages->start_size(row))) return ListEnding::chosen;
                // The meal is full (the meal screen refuses F1 then, so only
                // a caller of the lookup with a full meal gets here).
                list->say(std::string(kMealFullNote));
                bell = Bell::on_entry;
                continue;
            }
            if (ending == ListEnding::back_to_prompt) {
                list->leave(ctx_.console.screen());
                return ListEnding::back_to_prompt;
            }
            // The recent foods were asked for with nothing typed: there are
            // no words to look for, so F3 says how to give some rather than
            // building the word index to find nothing.
            if (is_blank(name_)) {
                list->say("F3 HERE NEEDS WORDS: ESC, TYPE SOME WORDS OF A NAME, THEN F3");
                bell = Bell::on_entry;
                continue;
            }
            std::string message, note;
            std::unique_ptr<FoodPages> found = found_pages(message, note);
            if (!found) {
                list->say(message);
                bell = Bell::on_entry;
                continue;
            }
            list = std::make_unique<FoodList>(*found);
            if (!note.empty()) list->say(note);
            pages = std::move(found);
        }
    }

    // The foods of the meals saved in the last 30 days, or nothing with
    // `message` saying why. Read now, from the end of the meal file.
    std::unique_ptr<FoodPages> recent_pages(std::string& message) {
        const DateTime now = ctx_.clock != nullptr ? ctx_.clock->now() : DateTime{};
        LatestMeals file(ctx_.meal_file);
        std::vector<RecentFood> recent;
        if (file.open()) recent = recent_foods(file, CalendarDate{now.year, now.month, now.day});
        if (recent.empty()) {
            message = "NO MEALS SAVED IN THE LAST 30 DAYS: TYPE THE BEGINNING OF A FOOD NAME";
            return nullptr;
        }
        std::vector<RecentPages::Row> rows;
        rows.reserve(recent.size());
        for (const RecentFood& food : recent) {
            std::optional<Food> known = food_named(foods(), food.name);
            rows.push_back({known.value_or(Food{food.name, 0, FoodSource::typed}), food.ounces_hundredths,
                            known.has_value()});
        }
        return std::make_unique<RecentPages>(std::move(rows));
    }

    // The foods holding the words of the name, or nothing with `message`
    // saying why; `note` says which words no food holds with the others.
    // The first search of the run files the database by words.
    std::unique_ptr<FoodPages> found_pages(std::string& message, std::string& note) {
        std::optional<FoodWordIndex>& index = ctx_.meal.word_index;
        // A stop signal ends the program during the build too, not after it.
        if (!index) index = FoodWordIndex::build(foods(), stop_if_signalled);
        if (!index) {
            message = "The food database cannot be read";
            return nullptr;
        }
        WordSearch found = index->search(name_);
        if (found.foods.empty()) {
            message = "NO FOOD HOLDS \"" + std::string(trim_trailing_blanks(name_)) + "\"";
            return nullptr;
        }
        if (!found.left_out.empty()) note = "nothing holds " + joined(found.left_out) + ": showing " + joined(found.held);
        return std::make_unique<FoundPages>(*index, std::move(found.foods));
    }

    static std::string joined(const std::vector<std::string>& words) {
        std::string text;
        for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
        return text;
    }

    // The line-25 hint after ENTER landed on a food that does not begin with
    // the name; a long name is cut so that the hint fits.
    std::string prefix_miss_hint() const {
        constexpr std::size_t kNameRoom = 21;
        std::string name(trim_trailing_blanks(name_));
        if (name.size() > kNameRoom) name = name.substr(0, kNameRoom - 3) + "...";
        return "No food begins with \"" + name + "\": F3 finds foods holding these words";
    }

    // Reads the record that holds the name's place: the first record whose
    // entries reach the name, the first record for names below the first
    // food, the last record for names past every key.
    void position() {
        if (compare_food_names(name_, kFirstFoodName) < 0) {
            foods().start(StartRelation::greater, kBlankName);
            foods().read_next();
            return;
        }
        // Past every key: the last record, in any database, read at once.
        if (foods().start(StartRelation::not_less, name_) == FileResult::not_found) {
            foods().read_last();
            return;
        }
        foods().read_next();
        // The record before the one found may still hold the name's place.
        if (foods().read_previous() == FileResult::no_more) {
            foods().read_next();
            return;
        }
        if (!first_entry_not_less(foods(), name_)) foods().read_next();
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
