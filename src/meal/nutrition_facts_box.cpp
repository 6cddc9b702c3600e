// SPDX-License-Identifier: MIT
#include "meal/nutrition_facts_box.hpp"

#include "base/text.hpp"
#include "console/run_screen.hpp"
#include "console/screen_parts.hpp"
#include "fields/digit_field.hpp"
#include "fields/weight_units.hpp"
#include "files/food_facts.hpp"

namespace nutrilog {
namespace {

// Over the dialog's box (columns 17 to 63), taller than it: lines 2 to 24.
constexpr int kTop = 2;
constexpr int kColumn = 17;
constexpr int kWidth = 47;
constexpr std::size_t kTextWidth = kWidth - 2;
constexpr std::string_view kTitle = " NUTRITION FACTS ";
constexpr std::string_view kDailyValueHeading = "% Daily Value*";
constexpr std::string_view kHelp = " ? unknown   * US daily values   F4 ESC=back";
static_assert(kHelp.size() < kTextWidth);

constexpr std::size_t kLabelWidth = 21;   // " Total Carbohydrate", "   Saturated Fat"
constexpr std::size_t kAmountWidth = 8;   // "1,637" right-aligned
constexpr std::size_t kPercentWidth = 9;  // "  71%" right-aligned after the unit

struct LabelRow {
    Nutrient nutrient;
    bool indented;
};
// The label's order; alcohol is no line of it.
constexpr LabelRow kMainRows[] = {
    {Nutrient::fat, false},         {Nutrient::saturated_fat, true}, {Nutrient::trans_fat, true},
    {Nutrient::cholesterol, false}, {Nutrient::sodium, false},       {Nutrient::carbohydrate, false},
    {Nutrient::fiber, true},        {Nutrient::sugars, true},        {Nutrient::protein, false},
};
constexpr Nutrient kVitaminsAndMinerals[] = {Nutrient::vitamin_d, Nutrient::calcium, Nutrient::iron,
                                            Nutrient::potassium, Nutrient::vitamin_c};

std::string right(std::string text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string row(std::string_view label, bool indented, std::string amount, std::string_view unit,
                std::string percent) {
    std::string line = std::string(indented ? "   " : " ") + std::string(label);
    line = fit(line, kLabelWidth) + right(std::move(amount), kAmountWidth) + " " + fit(unit, 2) +
           right(std::move(percent), kPercentWidth);
    return fit(line, kTextWidth);
}

std::string nutrient_row(const ServingFacts& serving, Nutrient nutrient, bool indented) {
    const NutrientInfo& info = nutrient_info(nutrient);
    const std::optional<long>& per_100g = serving.per_100g[nutrient];
    if (!per_100g) return row(info.label, indented, "?", "", "");
    const long amount = nutrient_in_serving(*per_100g, serving.ounces_hundredths);
    std::string text = label_amount_text(nutrient, amount);  // "1,637 mg"
    const std::size_t blank = text.rfind(' ');
    const std::optional<long> percent = percent_daily_value(nutrient, amount);
    return row(info.label, indented, text.substr(0, blank), std::string_view(text).substr(blank + 1),
               percent ? std::to_string(*percent) + "%" : "");
}

std::string grams_of(int ounces_hundredths) {
    // hundredths of an ounce x 28.3495 g, to whole grams, half up
    const long long tenthousandths = static_cast<long long>(ounces_hundredths) * kOunceInTenThousandthsOfAGram;
    return std::to_string((tenthousandths + 500'000) / 1'000'000);
}

class NutritionFactsBox : public Panel {
public:
    explicit NutritionFactsBox(const ServingFacts& serving) : lines_(nutrition_facts_lines(serving)) {}

    void draw(Screen& s) override {
        box(s, kTop, kColumn, static_cast<int>(lines_.size()) + 2, kWidth, kDoubleRuledBox, kBrightWhiteOnRed);
        s.display_at(kTop, kColumn + (kWidth - static_cast<int>(kTitle.size())) / 2, kTitle, kBrightWhiteOnRed);
        int line = kTop + 1;
        for (std::size_t i = 0; i < lines_.size(); ++i, ++line) {
            if (lines_[i].empty()) {
                box_divider(s, line, kColumn, kWidth, kDoubleRuledBox, kBrightWhiteOnRed);
            } else if (i + 1 == lines_.size()) {
                key_help(s, line, kColumn + 1, lines_[i], kBrightWhiteOnRed, kBoxKeyNameAttr);
            } else {
                s.display_at(line, kColumn + 1, lines_[i], kYellowOnRed);
            }
        }
    }

    Outcome on_key(Key key) override {
        if (key.name == KeyName::esc || key.name == KeyName::f4) return Outcome::done();
        return Outcome::stay();
    }

private:
    std::vector<std::string> lines_;
};

}  // namespace

std::vector<std::string> nutrition_facts_lines(const ServingFacts& serving) {
    std::vector<std::string> lines;
    lines.push_back(fit(" " + serving.name, kTextWidth));
    lines.push_back(fit(" Serving size " + format_number(serving.ounces_hundredths, 2, "Z9.99") + " oz (" +
                            grams_of(serving.ounces_hundredths) + " g)",
                        kTextWidth));
    lines.emplace_back();
    lines.push_back(row("Calories", false, std::to_string(serving.calories), "", ""));
    lines.push_back(fit(right(std::string(kDailyValueHeading), kLabelWidth + kAmountWidth + 3 + kPercentWidth + 1),
                        kTextWidth));
    for (const LabelRow& r : kMainRows) lines.push_back(nutrient_row(serving, r.nutrient, r.indented));
    lines.emplace_back();
    for (Nutrient n : kVitaminsAndMinerals) lines.push_back(nutrient_row(serving, n, false));
    lines.push_back(fit(kHelp, kTextWidth));
    return lines;
}

std::string_view nutrients_unavailable(MealContext& ctx) {
    constexpr std::string_view kNoFactsFile = "No nutrition facts: the food-facts file CALORIE.MSR is missing or damaged.";
    if (ctx.facts == nullptr || ctx.foods == nullptr || !ctx.facts->open_once(*ctx.foods)) return kNoFactsFile;
    // The nutrient section is checked when first asked for: damage found
    // then closes the file, and is said as damage, not as an older build.
    if (!ctx.facts->has(FoodFactsFile::Section::nutrients))
        return ctx.facts->is_open() ? "No nutrients in CALORIE.MSR (an older build): rebuild it with nutrilog-mkdb."
                                    : kNoFactsFile;
    return {};
}

void show_nutrition_facts(Console& console, const ServingFacts& serving) {
    NutritionFactsBox box(serving);
    run_screen(console, box);
}

}  // namespace nutrilog
