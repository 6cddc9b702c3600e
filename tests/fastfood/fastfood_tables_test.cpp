#include "fastfood/fastfood_tables.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/program_stop.hpp"

namespace nutrilog {
namespace {

constexpr std::array<int, kChainCount> kHeaderRowOf{1, 38, 61, 113, 148, 180, 201, 244, 280, 333};
constexpr std::array<int, kChainCount> kItemsOf{36, 22, 51, 34, 31, 20, 42, 35, 52, 47};

std::string item_row(std::string_view name, std::string_view calories) {
    std::string r(name);
    r.resize(kItemNameWidth, ' ');
    return r + std::string(calories);
}

// The item rows of a chain: from the row after its header up to the next
// header or the end of the table.
std::vector<std::string_view> items_of(int chain) {
    std::vector<std::string_view> items;
    for (int n = kHeaderRowOf[chain - 1] + 1; n <= kItemRows && !FastFoodItemTable::is_header(n); ++n) {
        items.push_back(FastFoodItemTable::row(n));
    }
    if (chain == kChainCount) items.pop_back();  // the end row
    return items;
}

TEST(FastFoodChainTable, NamesAndCodes) {
    struct Chain {
        std::string_view name;
        std::string_view code;
    };
    const std::array<Chain, kChainCount> expected{{
        {"ARBY'S", "ARBYS"},
        {"BURGER KING", "BKING"},
        {"DAIRY QUEEN", "DQUEN"},
        {"HARDEE'S", "HARDE"},
        {"JACK IN THE BOX", "JKBOX"},
        {"KENTUCKY FRIED CHICKEN", "KTYFC"},
        {"LONG JOHN SILVER", "LJOHN"},
        {"MCDONALD'S", "MCDON"},
        {"ROY ROGERS", "ROYRG"},
        {"WENDY'S", "WENDY"},
    }};
    for (int n = 1; n <= kChainCount; ++n) {
        SCOPED_TRACE(n);
        std::string name(expected[n - 1].name);
        name.resize(kChainNameWidth, ' ');
        EXPECT_EQ(FastFoodChainTable::display_name(n), name);
        EXPECT_EQ(FastFoodChainTable::code(n), expected[n - 1].code);
        EXPECT_EQ(FastFoodChainTable::row(n), name + std::string(expected[n - 1].code) + " ");
    }
}

TEST(FastFoodItemTable, HeaderRowsAtTheirPlacesAndNowhereElse) {
    std::vector<int> headers;
    for (int n = 1; n <= kItemRows; ++n) {
        if (FastFoodItemTable::is_header(n)) headers.push_back(n);
        else EXPECT_EQ(FastFoodItemTable::header_chain(n), 0) << "row " << n;
    }
    ASSERT_EQ(headers, std::vector<int>(kHeaderRowOf.begin(), kHeaderRowOf.end()));
    for (int chain = 1; chain <= kChainCount; ++chain) {
        int n = kHeaderRowOf[chain - 1];
        EXPECT_EQ(FastFoodItemTable::header_chain(n), chain);
        std::string display(FastFoodChainTable::display_name(chain));
        std::replace(display.begin(), display.end(), '\'', '?');
        display.resize(kItemRowWidth - 3, ' ');
        std::string number = chain < 10 ? "0" + std::to_string(chain) : std::to_string(chain);
        EXPECT_EQ(FastFoodItemTable::row(n), number + ":" + display);
    }
}

TEST(FastFoodItemTable, ItemsPerChainAndEndRow) {
    int total = 0;
    for (int chain = 1; chain <= kChainCount; ++chain) {
        EXPECT_EQ(static_cast<int>(items_of(chain).size()), kItemsOf[chain - 1]) << "chain " << chain;
        total += static_cast<int>(items_of(chain).size());
    }
    EXPECT_EQ(total, 370);
    EXPECT_EQ(FastFoodItemTable::row(kItemRows), std::string(kItemNameWidth, ' ') + "0000");
    EXPECT_EQ(kHeaderRowOf[kChainCount - 1] + kItemsOf[kChainCount - 1] + 1, kItemRows);
}

TEST(FastFoodItemTable, TellingRowsAtTheirPlaces) {
    enum class Place { first, last, second_last, anywhere };
    struct Telling {
        int chain;
        std::string_view name;
        std::string_view calories;
        Place place;
    };
    const Telling cases[] = {
        {1, "APPLE TURNOVER", "0310", Place::first},
        {1, "ARBY?S SAUCE", "0034", Place::anywhere},
        {1, "DELUXE POTATO", "0648", Place::anywhere},
        {1, "CHICKEN, FRIED", "0369", Place::last},
        {2, "APPLE PIE", "0305", Place::first},
        {2, "DOUBLE BEEF WHOPPER W/CHSE", "0998", Place::anywhere},
        {2, "HASH BROWNS", "0162", Place::last},
        {3, "BANANA SPLIT", "0540", Place::first},
        {3, "CHOCOLATE MALT, LARGE", "1060", Place::anywhere},
        {3, "SOFT ICE CREAM CONE, SM", "0140", Place::last},
        {4, "APPLE TURNOVER", "0282", Place::first},
        {4, "HOT HAM ?N? CHEESE", "0376", Place::anywhere},
        {4, "SIDE SALAD", "0021", Place::last},
        {5, "APPLE TURNOVER", "0410", Place::first},
        {5, "BACON CHEESEBURGER SUPREME", "0724", Place::anywhere},
        {5, "VANILLA SHAKE", "0320", Place::last},
        {6, "BAKED BEANS", "0105", Place::first},
        {6, "KENT. NUGGET SAUCE - BBQ", "0035", Place::anywhere},
        {6, "POTATO SALAD", "0141", Place::last},
        {7, "APPLE PIE", "0280", Place::first},
        {7, "DIET CARBONATED DRINKS", "0000", Place::anywhere},
        {7, "3-PC FISH DINNER", "1180", Place::anywhere},
        {7, "6-PC. CHICKEN NUGGETS DIN.", "0699", Place::last},
        {8, "APPLE PIE", "0253", Place::first},
        {8, "MCDONALDLAND COOKIES", "0308", Place::anywhere},
        {8, "VANILLA SHAKE", "0352", Place::last},
        {9, "APPLE DANISH", "0249", Place::first},
        {9, "BACON BITS", "0024", Place::anywhere},
        {9, "VANILLA SHAKE", "0306", Place::last},
        {10, "AMERICAN CHEESE, IMIT.", "0070", Place::first},
        {10, "JALAPENO PEPPERS", "0009", Place::anywhere},
        {10, "TRIPLE CHEESEBURGER", "1040", Place::anywhere},
        {10, "WHITE BUN", "0140", Place::second_last},
        {10, "BIG CLASSIC", "0470", Place::last},
    };
    for (const Telling& t : cases) {
        SCOPED_TRACE(std::string(t.name));
        std::vector<std::string_view> items = items_of(t.chain);
        std::string expected = item_row(t.name, t.calories);
        switch (t.place) {
            case Place::first: EXPECT_EQ(items.front(), expected); break;
            case Place::last: EXPECT_EQ(items.back(), expected); break;
            case Place::second_last: EXPECT_EQ(items[items.size() - 2], expected); break;
            case Place::anywhere:
                EXPECT_EQ(std::count(items.begin(), items.end(), expected), 1);
                break;
        }
    }
}

TEST(FastFoodItemTable, EveryItemRowWellFormed) {
    for (int n = 1; n <= kItemRows; ++n) {
        SCOPED_TRACE(n);
        std::string_view r = FastFoodItemTable::row(n);
        ASSERT_EQ(r.size(), static_cast<std::size_t>(kItemRowWidth));
        if (FastFoodItemTable::is_header(n)) continue;
        std::string_view calories = r.substr(kItemNameWidth);
        EXPECT_TRUE(std::all_of(calories.begin(), calories.end(), [](char c) { return c >= '0' && c <= '9'; }));
        if (n == kItemRows) continue;
        std::string_view name = r.substr(0, kItemNameWidth);
        EXPECT_NE(name.front(), ' ');
        EXPECT_TRUE(std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; })) << name;
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) { return c >= ' ' && c <= '~'; })) << name;
        EXPECT_EQ(name.find_first_of("\"'"), std::string_view::npos) << name;
    }
}

TEST(FastFoodItemTable, NoNameTwiceWithinAChain) {
    for (int chain = 1; chain <= kChainCount; ++chain) {
        std::set<std::string_view> names;
        for (std::string_view r : items_of(chain)) {
            EXPECT_TRUE(names.insert(r.substr(0, kItemNameWidth)).second) << "chain " << chain << ": " << r;
        }
    }
}

TEST(FastFoodItemTable, CalorieExtremes) {
    std::vector<std::string> zero;
    std::string smallest = item_row("", "9999");
    std::string largest = item_row("", "0000");
    auto calories = [](std::string_view r) { return r.substr(kItemNameWidth); };
    for (int chain = 1; chain <= kChainCount; ++chain) {
        for (std::string_view r : items_of(chain)) {
            if (calories(r) == "0000") zero.emplace_back(r);
            else if (calories(r) < calories(smallest)) smallest = r;
            if (calories(r) > calories(largest)) largest = r;
        }
    }
    EXPECT_EQ(zero, std::vector<std::string>{item_row("DIET CARBONATED DRINKS", "0000")});
    EXPECT_EQ(smallest, item_row("JALAPENO PEPPERS", "0009"));
    EXPECT_EQ(largest, item_row("3-PC FISH DINNER", "1180"));
}

TEST(FastFoodTables, RowNumberOutsideTheTableStopsTheProgram) {
    auto expect_stop = [](auto access) {
        try {
            access();
            ADD_FAILURE() << "no stop";
        } catch (const ProgramStop& stop) {
            EXPECT_EQ(stop.code, 1);
            EXPECT_EQ(stop.message, "Run time error number: 153");
        }
    };
    expect_stop([] { FastFoodChainTable::row(0); });
    expect_stop([] { FastFoodChainTable::display_name(11); });
    expect_stop([] { FastFoodItemTable::row(0); });
    expect_stop([] { FastFoodItemTable::is_header(kItemRows + 1); });
}

}  // namespace
}  // namespace nutrilog
