// SPDX-License-Identifier: MIT
#include "meals/meals_command.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.hpp"
#include "fields/serving_calories.hpp"
#include "files/food_csv.hpp"
#include "files/food_facts.hpp"
#include "support/meal_text.hpp"
#include "files/meal_day_index.hpp"
#include "support/scratch_dir.hpp"

namespace nutrilog {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using ::testing::MatchesRegex;
using test::ScratchDir;
using test::write_bytes;
using testing::saved_meal_text;

// What one call of run_meals leaves behind: its return value and the full text of both streams,
// copied out so that a test can compare two runs after the streams are gone.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Three days in the file, saved out of order, and one foreign line.
const std::string kThreeDays =
    saved_meal_text({2026, 12, 22, 12, 30}, {{"CHEESE PIZZA", 1250, 1125}, {"COLA", 1200, 144}}) +
    saved_meal_text({2026, 12, 20, 8, 5}, {{"APPLE", 400, 80}, {"MILK, \"WHOLE\"", 800, 150}}) + "scribble\r\n" +
    saved_meal_text({2026, 12, 22, 19, 0}, {{"SALAD", 600, 60}}) +
    saved_meal_text({2026, 12, 24, 7, 45}, {{"CR\x82PE", 350, 205}});

// The public fields are the settings of the next run. They keep their values from one run to the
// next within a test, so a test that changes one must set it back before it counts on the earlier
// behaviour. GoogleTest makes a new fixture for each TEST_F, so nothing carries over between
// tests.
struct MealsCommand : ::testing::Test {
    ScratchDir dir;
    // Today is the date of the last meal in kThreeDays, which is why --days 1 finds exactly that
    // meal. Moving this date changes the days that the --days tests expect.
    FixedClock clock{{2026, 12, 24, 18, 0}};

    // Empty means that the settings hold no goal. It goes into the environment on each run, apart
    // from any --goal among the arguments.
    std::optional<long> settings_goal;
    // The text typed at the delete question. The command reads from this same stream in each run,
    // so its position and its state flags last from run to run.
    std::istringstream answer;
    bool interactive = false;
    // This and the next two sizes are copied from a throwaway environment, so a test that leaves
    // them alone runs with the command's own defaults. The tests on pieces and on the day index
    // make them tiny, to send small files down the paths meant for large ones.
    std::uint64_t piece_bytes = MealsEnvironment{FixedClock{{}}}.piece_bytes;
    std::uint64_t index_from_bytes = MealsEnvironment{FixedClock{{}}}.index_from_bytes;
    std::uint64_t stretch_bytes = MealsEnvironment{FixedClock{{}}}.stretch_bytes;

    // Writes the file anew before each run, so a meal deleted by an earlier run is back and meal
    // numbers start from the given bytes again. Use run_again where the file has to survive
    // between runs.
    Outcome run(std::vector<std::string_view> args, const std::string& bytes = kThreeDays, int width = 80,
            bool utf8 = true) {
        write_bytes(dir / "MEALS.TXT", bytes);
        return run_again(std::move(args), width, utf8);
    }

    // The same on the file as it stands.
    Outcome run_again(std::vector<std::string_view> args, int width = 80, bool utf8 = true) {
        // The arguments are string views, so this string must live until run_meals returns. A
        // temporary passed to push_back would leave the last view dangling.
        const std::string file = (dir / "MEALS.TXT").string();
        // The path goes last, so the tests list their options alone. It also means that an option
        // given without its value is followed by the path.
        args.push_back(file);
        std::ostringstream out, err;
        MealsEnvironment env{clock, utf8, width};
        env.goal = settings_goal;
        env.in = &answer;
        env.interactive = interactive;
        env.piece_bytes = piece_bytes;
        env.index_from_bytes = index_from_bytes;
        env.stretch_bytes = stretch_bytes;
        int status = run_meals(args, env, out, err);
        return {status, out.str(), err.str()};
    }
};

TEST_F(MealsCommand, DailyTableWithTheGoalColumnAndSkippedLinesOnStderr) {
    // The table is sorted by date though the file is not. 2026-12-22 joins meals 1 and 3: 1125 +
    // 144 + 60 = 1329. The average is over the days that have meals, 1764 / 3 = 588, not over the
    // five calendar days they span.
    Outcome r = run({});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "DATE        MEALS  ITEMS  CALORIES\n"
              "2026-12-20      1      2       230\n"
              "2026-12-22      2      3      1329\n"
              "2026-12-24      1      1       205\n"
              "3 days, 1764 calories, 588 a day\n");
    EXPECT_EQ(r.err, "nutrilog-meals: skipped 1 line that is not a meal line\n");

    // The goal column is the day's calories less the goal, with its sign: 230 - 250 = -20 and 1329
    // - 250 = +1079. The skipped line count goes to stderr, so the table on stdout can be compared
    // whole.
    r = run({"--goal", "250"});
    EXPECT_EQ(r.out,
              "DATE        MEALS  ITEMS  CALORIES      GOAL\n"
              "2026-12-20      1      2       230       -20\n"
              "2026-12-22      2      3      1329     +1079\n"
              "2026-12-24      1      1       205       -45\n"
              "3 days, 1764 calories, 588 a day; goal 250: 1 day over, 2 under\n");
}

TEST_F(MealsCommand, TheSettingsGoalIsTheDefaultOfTheTableAndChartOnly) {
    // The expected text is taken with both goals at 250. The runs below then drop one source or
    // make the two differ, and the output must not change.
    settings_goal = 250;
    const std::string with_goal = run({"--goal", "250"}).out;
    settings_goal = 250;
    EXPECT_EQ(run({}).out, with_goal);
    // A settings goal far from 250 shows which one wins: with --goal given, the table still counts
    // against 250. Without it, the chart counts against 9000, and all three days are under.
    settings_goal = 9000;
    EXPECT_EQ(run({"--goal", "250"}).out, with_goal);
    EXPECT_THAT(run({"--chart", "--ascii"}).out, HasSubstr("goal 9000: 0 days over, 3 under"));
    // The exports take no goal, and a goal of the settings is no usage error there.
    const Outcome csv = run({"--csv"});
    EXPECT_EQ(csv.status, 0);
    EXPECT_THAT(csv.out, StartsWith("date,time,meal,food,ounces,calories\n"));
}

TEST_F(MealsCommand, DeleteShowsTheMealAsksAndKeepsTheBackup) {
    // Not on a terminal, without --yes: nothing is deleted.
    Outcome r = run({"--delete", "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("give --yes"));
    // Comparing the bytes, not just the status, shows that a refused deletion leaves the file
    // untouched, foreign line included.
    EXPECT_EQ(test::read_bytes(dir / "MEALS.TXT"), kThreeDays);

    interactive = true;
    answer.str("n\n");
    r = run({"--delete", "2"});
    EXPECT_EQ(r.status, 1);
    // Numbers follow the order in the file, not the dates: meal 2 is the one of 12/20, though it
    // is the earliest.
    EXPECT_THAT(r.out, StartsWith("Meal 2 in " + (dir / "MEALS.TXT").string() + ":\n**MEAL** 12/20/26 08:05\n"));
    EXPECT_THAT(r.out, HasSubstr("Delete this meal? [y/N] Nothing deleted."));
    // The backup belongs to a deletion that goes ahead, so an answer of "n" must leave none.
    EXPECT_FALSE(std::filesystem::exists(dir / "MEALS.BAK"));

    answer.str("y\n");
    // Giving a stringstream new text does not reset its state flags. If the earlier read had
    // reached the end, the next one would fail at once without this call and never see the "y".
    answer.clear();
    r = run({"--delete", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string second =
        saved_meal_text({2026, 12, 20, 8, 5}, {{"APPLE", 400, 80}, {"MILK, \"WHOLE\"", 800, 150}});
    // The expected file is the old one with exactly the text of meal 2 cut out. The "scribble"
    // line right after it has to stay, as deletion takes the meal's own lines and nothing beside
    // them.
    std::string left = kThreeDays;
    left.erase(left.find(second), second.size());
    EXPECT_EQ(test::read_bytes(dir / "MEALS.TXT"), left);
    EXPECT_EQ(test::read_bytes(dir / "MEALS.BAK"), kThreeDays);

    interactive = false;
    // With --yes no question is needed, so this works without a terminal. run has put all four
    // meals back, so 4 is again the last one, and its food is the only text in the file with "CR"
    // in capitals.
    r = run({"--delete", "4", "--yes"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::read_bytes(dir / "MEALS.TXT").find("CR"), std::string::npos);

    // The file holds four meals again here as well, which is the count that the message gives. A
    // number that is well formed but too high is a failure with status 1, while the malformed
    // requests below give status 2.
    r = run({"--delete", "5", "--yes"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("has no meal 5 (it holds 4 meals); nothing deleted"));
    // Wrong usage: an export or a goal together with --delete, --yes with nothing to delete, and
    // meal 0, as meals are numbered from 1.
    for (std::vector<std::string_view> wrong : {std::vector<std::string_view>{"--delete", "1", "--csv"},
                                               {"--yes"}, {"--delete", "0"}, {"--delete", "1", "--goal", "5"}})
        EXPECT_EQ(run(wrong).status, 2);
}

TEST_F(MealsCommand, FromToAndDaysChooseTheDays) {
    struct Case {
        std::vector<std::string_view> args;
        // The dates expected in the DATE column, in order and parted by single blanks. It is empty
        // when no day is chosen.
        std::string first_column;
    };
    // Both ends of a range count, so the same date for --from and --to gives that one day. --days
    // counts calendar days back from today, today included: from 12-24, 3 days reach 12-22 and 5
    // reach 12-20, whether or not the days between have meals.
    const std::vector<Case> cases = {
        {{"--from", "2026-12-21"}, "2026-12-22 2026-12-24"},
        {{"--to", "2026-12-22"}, "2026-12-20 2026-12-22"},
        {{"--from=2026-12-22", "--to=2026-12-22"}, "2026-12-22"},
        {{"--days", "1"}, "2026-12-24"},
        {{"--days", "3"}, "2026-12-22 2026-12-24"},
        {{"--days", "5"}, "2026-12-20 2026-12-22 2026-12-24"},
        {{"--from", "2027-01-01"}, ""},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.args);
        std::istringstream lines(r.out);
        std::string line, dates;
        // Drops the header line. The loop then keeps the lines with a '-' as fifth character, as
        // in "2026-12-20", and so passes over the closing line, where "3 days" has a 'y' in that
        // place.
        std::getline(lines, line);
        while (std::getline(lines, line))
            if (line[4] == '-') dates += (dates.empty() ? "" : " ") + line.substr(0, 10);
        EXPECT_EQ(r.status, 0) << c.args[0];
        EXPECT_EQ(dates, c.first_column) << c.args[0];
    }
    // With no days there is nothing to divide by, and the average is given as 0.
    EXPECT_THAT(run({"--from", "2027-01-01"}).out, HasSubstr("\n0 days, 0 calories, 0 a day\n"));
}

TEST_F(MealsCommand, CsvRowsPerItemQuotedByRfc4180) {
    // The rows stay in file order, so 12-20 stands between two meals of 12-22. Weights are held in
    // hundredths of an ounce, so 1250 prints as 12.50. Only the name with a comma and quotes is
    // quoted, its inner quotes doubled.
    Outcome r = run({"--csv", "--to", "2026-12-22"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "date,time,meal,food,ounces,calories\n"
              "2026-12-22,12:30,1,CHEESE PIZZA,12.50,1125\n"
              "2026-12-22,12:30,1,COLA,12.00,144\n"
              "2026-12-20,08:05,2,APPLE,4.00,80\n"
              "2026-12-20,08:05,2,\"MILK, \"\"WHOLE\"\"\",8.00,150\n"
              "2026-12-22,19:00,3,SALAD,6.00,60\n");
}

TEST_F(MealsCommand, JsonRowsWithNumbersAsNumbersAndNamesInUtf8) {
    // The meal keeps its number 2 from the whole file, though it is the only one shown.
    Outcome r = run({"--json", "--from", "2026-12-20", "--to", "2026-12-20"});
    EXPECT_EQ(r.out,
              "[\n"
              "{\"date\":\"2026-12-20\",\"time\":\"08:05\",\"meal\":2,\"food\":\"APPLE\",\"ounces\":4.00,\"calories\":80},\n"
              "{\"date\":\"2026-12-20\",\"time\":\"08:05\",\"meal\":2,\"food\":\"MILK, \\\"WHOLE\\\"\",\"ounces\":8.00,"
              "\"calories\":150}\n"
              "]\n");
    // The single byte 0x82 in the file comes out as the two UTF-8 bytes C3 A9.
    EXPECT_THAT(run({"--json", "--days", "1"}).out, HasSubstr("\"meal\":4,\"food\":\"CR\xC3\xA9PE\""));
    // An export without rows is still a valid JSON document, an empty array.
    EXPECT_EQ(run({"--json", "--from", "2030-01-01"}).out, "[]\n");
}

// Read in pieces side by side, down to a meal or a line each, every output
// is the reading from the start's byte for byte: the meals numbered as in
// the whole file, the rows in file order, the skipped lines counted once.
TEST_F(MealsCommand, EveryOutputIsTheSameReadInPiecesSideBySide) {
    // Puts trouble at the start, in the middle and at the end: a foreign line before the first
    // meal, a heading followed by a line that is no item, and a heading with nothing after it. The
    // copies of kThreeDays between them make later meal numbers depend on how many meals came
    // before.
    const std::string bytes = "notes\r\n" + kThreeDays + "**MEAL** 12/24/26 20:00\r\nBROKEN\r\n" + kThreeDays +
                              "**MEAL** 12/25/26 07:00\r\n";
    const std::vector<std::vector<std::string_view>> requests = {
        {}, {"--goal", "900"}, {"--chart"}, {"--csv"}, {"--json"}, {"--csv", "--from", "2026-12-22"},
        {"--json", "--to", "2026-12-20"}, {"--json", "--from", "2030-01-01"}};
    for (const std::vector<std::string_view>& args : requests) {
        // Size 0 reads from the start in one go, which gives the result that the pieces are held
        // against. It has to be set again for each request, as the inner loop leaves its last size
        // behind.
        piece_bytes = 0;
        const Outcome whole = run(args, bytes);
        ASSERT_EQ(whole.status, 0);
        // Size 1 is shorter than any line, while 97 and 400 let the cuts fall at different places
        // in lines and meals.
        for (const std::uint64_t size : {1, 97, 400}) {
            piece_bytes = size;
            const Outcome pieces = run(args, bytes);
            const std::string what = (args.empty() ? "the table" : std::string(args[0])) + " in pieces of " +
                                     std::to_string(size);
            EXPECT_EQ(pieces.status, whole.status) << what;
            EXPECT_EQ(pieces.out, whole.out) << what;
            EXPECT_EQ(pieces.err, whole.err) << what;
        }
    }
}

// The export read in pieces against the reading from the start, on files
// that go wrong in the ways a hand-edited or cut-off MEALS.TXT does: every
// row, meal number, separator and count of skipped lines the same.
TEST_F(MealsCommand, TheExportInPiecesIsTheReadingFromTheStartOnDamagedFiles) {
    const std::string breakfast = saved_meal_text({2026, 12, 20, 8, 0}, {{"EGG", 176, 72}, {"TOAST", 100, 80}});
    std::string thirteen, fourteen, twelve_meals;
    std::vector<testing::Item> items;
    // The list grows by one item a turn, and the meal text is taken at 13 items. After the loop
    // the same list holds 14, one more than a meal may have to be read.
    for (int i = 1; i <= 14; ++i) {
        items.push_back({"BEAN", i, i});
        if (i == 13) thirteen = saved_meal_text({2026, 12, 21, 9, 0}, items);
    }
    fourteen = saved_meal_text({2026, 12, 21, 10, 0}, items);
    // Twelve meals, used twice around one breakfast below, make 12 + 1 + 12 = 25, so the numbers
    // go from one digit to two inside the file.
    for (int day = 1; day <= 12; ++day) twelve_meals += saved_meal_text({2026, 11, day, 12, 0}, {{"SOUP", 800, 90}});
    std::string lf_only = breakfast;
    std::erase(lf_only, '\r');
    const std::string item_line = "EGG                                 1.76    72\r\n";
    // The checks after the loop pick files by their place in this array, counted from 0. Add new
    // ones at the end, or change the numbers below as well.
    const struct {
        const char* what;
        std::string bytes;
    } files[] = {
        {"empty", ""},
        {"no meal at all", "notes\r\nmore notes\r\n"},
        {"names JSON escapes and CSV quotes", saved_meal_text({2026, 12, 20, 8, 0}, {{"SAY \"CHEESE\"", 100, 110},
                                                                                     {"BACK\\SLASH", 200, 20},
                                                                                     {"FISH, CHIPS", 300, 330},
                                                                                     {"CR\x82PE \x94UF", 350, 205}})},
        {"a name of 32 characters", saved_meal_text({2026, 12, 20, 8, 0}, {{"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 1, 9999}})},
        {"LF line ends", lf_only + breakfast + lf_only},
        {"an item line with a tab and one too long",
         "**MEAL** 12/20/26 08:00\r\nEGG\t                                1.76    72\r\n" + item_line +
             "\r\n..........TOTAL CALORIES                   144\r\n~~~~~~~~~~                          ~~~~~~~~~~"
             "   and more\r\n\r\n" + breakfast},
        {"an item with no name", "**MEAL** 12/20/26 08:00\r\n                                    1.76    72\r\n\r\n"
                                 "..........TOTAL CALORIES                    72\r\n~~~~~~~~~~                          "
                                 "~~~~~~~~~~\r\n\r\n" + breakfast},
        {"a damaged number and a day that does not exist",
         "**MEAL** 02/30/26 08:00\r\n" + item_line + breakfast + "**MEAL** 12/20/26 08:00\r\nEGG  1.76  72\r\n" + breakfast},
        {"thirteen items and fourteen", thirteen + fourteen + breakfast},
        {"meal numbers that grow a digit", twelve_meals + breakfast + twelve_meals},
        {"a meal cut off at the end", breakfast + breakfast.substr(0, 60)},
        {"the last line without its line end", breakfast + breakfast.substr(0, breakfast.size() - 4)},
        {"an end-of-text mark", breakfast + breakfast + "\x1A"},
        {"a meal of no items first", saved_meal_text({2026, 12, 19, 8, 0}, {}) + breakfast},
    };
    const std::vector<std::vector<std::string_view>> requests = {
        {"--csv"}, {"--json"}, {"--json", "--from", "2026-12-20"}, {"--csv", "--to", "2026-11-30"}};
    for (const auto& file : files) {
        for (const std::vector<std::string_view>& args : requests) {
            // The reading from the start is done again for each file and request, since
            // piece_bytes still holds the last size of the round before.
            piece_bytes = 0;
            const Outcome whole = run(args, file.bytes);
            for (const std::uint64_t size : {1, 60, 333}) {
                piece_bytes = size;
                const Outcome pieces = run(args, file.bytes);
                const std::string what = std::string(file.what) + ", " + std::string(args[0]) + " in pieces of " +
                                         std::to_string(size);
                EXPECT_EQ(pieces.status, whole.status) << what;
                EXPECT_EQ(pieces.out, whole.out) << what;
                EXPECT_EQ(pieces.err, whole.err) << what;
            }
        }
    }
    // The files are the damage they mean to be: lines skipped, meals found.
    piece_bytes = 0;
    // Two readings that agree could still both be wrong, so the file of awkward names is also
    // checked against its literal text. JSON escapes quotes and backslashes and leaves the comma
    // alone.
    EXPECT_EQ(run({"--json"}, files[2].bytes).out,
              "[\n"
              "{\"date\":\"2026-12-20\",\"time\":\"08:00\",\"meal\":1,\"food\":\"SAY \\\"CHEESE\\\"\",\"ounces\":1.00,"
              "\"calories\":110},\n"
              "{\"date\":\"2026-12-20\",\"time\":\"08:00\",\"meal\":1,\"food\":\"BACK\\\\SLASH\",\"ounces\":2.00,"
              "\"calories\":20},\n"
              "{\"date\":\"2026-12-20\",\"time\":\"08:00\",\"meal\":1,\"food\":\"FISH, CHIPS\",\"ounces\":3.00,"
              "\"calories\":330},\n"
              "{\"date\":\"2026-12-20\",\"time\":\"08:00\",\"meal\":1,\"food\":\"CR\xC3\xA9PE \xC3\xB6UF\",\"ounces\":3.50,"
              "\"calories\":205}\n"
              "]\n");
    // In CSV the same names need other care: the quotes are doubled, the comma makes the field
    // quoted, and the backslash stays single.
    EXPECT_EQ(run({"--csv"}, files[2].bytes).out,
              "date,time,meal,food,ounces,calories\n"
              "2026-12-20,08:00,1,\"SAY \"\"CHEESE\"\"\",1.00,110\n"
              "2026-12-20,08:00,1,BACK\\SLASH,2.00,20\n"
              "2026-12-20,08:00,1,\"FISH, CHIPS\",3.00,330\n"
              "2026-12-20,08:00,1,CR\xC3\xA9PE \xC3\xB6UF,3.50,205\n");
    // A tab reads as a blank and a line keeps its first 46 characters: that
    // meal is whole.
    for (const auto& [file, err] :
         {std::pair<int, std::string_view>{5, ""}, {6, "skipped 6 lines"}, {7, "skipped 4 lines"},
          {8, "skipped 19 lines"}, {10, "skipped 2 lines"}}) {
        // An empty expectation is compared for equality, because HasSubstr of an empty string
        // matches any text and would let a message through.
        const Outcome r = run({"--csv"}, files[file].bytes);
        if (err.empty())
            EXPECT_EQ(r.err, "") << files[file].what;
        else
            EXPECT_THAT(r.err, HasSubstr(std::string(err))) << files[file].what;
    }
    // The last of the 25 meals, so its number is right only if all those before it were counted.
    EXPECT_THAT(run({"--json"}, files[9].bytes).out, HasSubstr("\"meal\":25,\"food\":\"SOUP\""));
}

// The table and the chart of some days, read through the day index of the
// file (made by the first of them, used by the rest), are those of the
// reading from the start byte for byte, the skipped lines of the whole file
// counted on stderr.
TEST_F(MealsCommand, TheDaysReadThroughTheDayIndexAreTheSame) {
    std::string bytes = "notes\r\n";
    // The dates of kThreeDays come back in each of the six rounds, so the meals of one day lie
    // scattered through the file. The OATS meals fall on 1 to 6 November, one a round, each after
    // meals with later dates.
    for (int week = 0; week < 6; ++week) {
        bytes += kThreeDays + "**MEAL** 12/24/26 20:00\r\nBROKEN\r\n";
        bytes += saved_meal_text({2026, 11, 1 + week, 9, 0}, {{"OATS", 500, 190}});
    }
    const std::vector<std::vector<std::string_view>> requests = {
        {"--days", "1"}, {"--days", "3"}, {"--from", "2026-11-02", "--to", "2026-11-04"}, {"--chart", "--days", "5"},
        {"--from", "2027-01-01"}, {"--goal", "900"}};
    // Written once, and read with run_again from here on, so the index made by one run still meets
    // the same file in the next.
    write_bytes(dir / "MEALS.TXT", bytes);
    for (const std::vector<std::string_view>& args : requests) {
        // Takes away the index left by the request before, so the first indexed run of each
        // request has to make its own.
        std::filesystem::remove(day_index_path(dir / "MEALS.TXT"));
        piece_bytes = 0;
        // With this and piece_bytes at 0 the run is the plain reading from the start, the measure
        // for the two below.
        index_from_bytes = 0;
        const Outcome whole = run_again(args);
        ASSERT_EQ(whole.status, 0);
        piece_bytes = 100;
        // One byte is enough to call for the index, so this small file gets one. A stretch of 300
        // bytes is less than one round of the text above, so the index has many stretches to
        // choose from.
        index_from_bytes = 1;
        stretch_bytes = 300;
        // The same request twice: the first run finds no index and makes it, the second finds it
        // there. A fault in writing the index would show in one, a fault in using it in the other.
        for (const char* reading : {"making the index", "through the index"}) {
            const Outcome indexed = run_again(args);
            // Reads two arguments for the label, so each request in the list needs at least two.
            const std::string what = std::string(args[0]) + " " + std::string(args[1]) + ", " + reading;
            EXPECT_EQ(indexed.out, whole.out) << what;
            EXPECT_EQ(indexed.err, whole.err) << what;
            EXPECT_TRUE(std::filesystem::exists(day_index_path(dir / "MEALS.TXT"))) << what;
        }
    }
}

TEST_F(MealsCommand, RecipeRowFromOneSavedMeal) {
    struct Case {
        std::vector<std::string_view> args;
        int status;
        std::string out;
        std::string err;
    };
    // Without weight there is nothing to divide the calories by, so the command has to refuse
    // before it computes a rate.
    const std::string zero_ounces = saved_meal_text({2026, 12, 20, 8, 0}, {{"WATER", 0, 0}});
    // The smallest weight above zero, 0.01 ounces, with 9999 calories: 9999 / 0.01 = 999900 an
    // ounce, far over the 9999 that a food can hold.
    const std::string dense = saved_meal_text({2026, 12, 20, 8, 0}, {{"OIL", 1, 9999}});
    const std::vector<Case> cases = {
        // 1269 calories over 24.50 ounces: 51.8 rounds to 52.
        // Its 1 SERVING is the whole meal: 24.50 oz are 694.56 g.
        {{"--recipe", "1", "pizza and cola"}, 0, "PIZZA AND COLA,52,1 SERVING=694.56\n", ""},
        // 230 over 12.00 is 19.17; a name with a comma is quoted.
        {{"--recipe", "2", "Breakfast, light"}, 0, "\"BREAKFAST, LIGHT\",19,1 SERVING=340.19\n", ""},
        {{"--recipe", "5", "X"}, 1, "", "has no meal 5 (it holds 4 meals)"},
    };
    for (const Case& c : cases) {
        // The name is given in mixed case and comes out in capitals. The row is the name, the
        // calories per ounce as a whole number, and the measure in grams.
        Outcome r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1];
        EXPECT_EQ(r.out, c.out) << c.args[1];
        EXPECT_THAT(r.err, HasSubstr(c.err)) << c.args[1];
    }
    // 5 calories over 2.00 ounces: 2.5 is rounded up.
    EXPECT_EQ(run({"--recipe", "1", "A"}, saved_meal_text({2026, 1, 1, 1, 0}, {{"X", 200, 5}})).out,
              "A,3,1 SERVING=56.7\n");
    // The refusals are compared in full, as they are what tells the user why this meal cannot
    // become a recipe.
    Outcome refused = run({"--recipe", "1", "W"}, zero_ounces);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "nutrilog-meals: meal 1 weighs 0.00 ounces, so it has no calories per ounce\n");
    EXPECT_EQ(run({"--recipe", "1", "O"}, dense).err,
              "nutrilog-meals: meal 1 comes to 999900 calories an ounce, more than a food can hold (9999)\n");
}

TEST_F(MealsCommand, ARecipeOfServingsSaysSoAndItsServingHasTheMealsCalories) {
    // A burger and fries from the guide stand at 1.00 oz each, a typed-in
    // cola without its weight at 0.00: 1,040 calories over 6.00 oz.
    const std::string lunch = saved_meal_text(
        {2026, 12, 20, 12, 0}, {{"MCDON BIG MAC", 100, 540}, {"MCDON FRIES", 100, 340}, {"COLA", 0, 160},
                                {"SALAD", 400, 0}});
    // 1040 / 6.00 = 173.3, written as 173, and 6.00 oz are 170.1 g. The row is still printed with
    // status 0: the note on stderr is a warning, not a refusal.
    Outcome r = run({"--recipe", "1", "lunch"}, lunch);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "LUNCH,173,1 SERVING=170.1\n");
    // The note names the items at exactly 1.00 or 0.00 ounces, whose weight may stand for a
    // serving and not for a weighing. SALAD at 4.00 is left out.
    EXPECT_THAT(r.err, HasSubstr("meal 1: MCDON BIG MAC (1.00 oz), MCDON FRIES (1.00 oz), COLA (0.00 oz) count as ounces"));
    EXPECT_THAT(r.err, Not(HasSubstr("SALAD")));
    // Read back as the builder reads it, a serving is the meal's calories.
    FoodCsv list = parse_food_csv("name,calories,measures\n" + r.out);
    ASSERT_TRUE(list.problems.empty());
    // The ASSERTs end the test here when the row does not parse, before the measure is taken by
    // reference from a list that may be empty.
    ASSERT_EQ(list.foods.at(0).facts.measures.size(), 1u);
    const Measure& serving = list.foods[0].facts.measures[0];
    EXPECT_EQ(serving.label, "SERVING");
    // 173 calories an ounce over about 6.00 ounces give 1038. The 2 calories short of 1040 come
    // from the rounded rate, not from the weight.
    EXPECT_EQ(serving_calories(173, measure_ounces(serving)), 1038);  // 1,040 within the rounding of 173 cal/oz

    // A meal heavier than a serving can be has no measure, and says so.
    Outcome heavy = run({"--recipe", "1", "feast"},
                        saved_meal_text({2026, 12, 20, 12, 0}, {{"ROAST", 9000, 9000}, {"PIE", 2000, 900}}));
    EXPECT_EQ(heavy.out, "FEAST,90,\n");
    EXPECT_THAT(heavy.err, HasSubstr("no 1 SERVING measure"));
}

TEST_F(MealsCommand, ChartFitsTheWidthWithEighthsOrHashesAndMarksTheGoal) {
    // The highest day fills all the cells and sets the scale for the other bars, so 1000 calories
    // make the arithmetic easy to follow.
    const std::string two_days = saved_meal_text({2026, 12, 20, 8, 0}, {{"A", 100, 1000}}) +
                                 saved_meal_text({2026, 12, 21, 8, 0}, {{"B", 100, 333}});
    // 40 columns: date, number and blanks take 16, the last stays free: 23
    // cells; 333 of 1000 is 7.67 cells, 61 eighths; a goal of 500 falls at
    // 11.5 cells, so its mark takes the 12th.
    EXPECT_EQ(run({"--chart"}, two_days, 40).out,
              "2026-12-20 1000 ███████████████████████\n"
              "2026-12-21  333 ███████▋\n"
              "2 days, 1333 calories, 667 a day\n");
    // Hashes have no parts, so 7.67 cells become 8. The goal's mark takes the place of the 12th
    // cell in a longer bar, and is set after blanks behind a shorter one. The average 1333 / 2 =
    // 666.5 is rounded up to 667.
    EXPECT_EQ(run({"--chart", "--goal", "500"}, two_days, 40, false).out,
              "2026-12-20 1000 ###########|###########\n"
              "2026-12-21  333 ########   |\n"
              "2 days, 1333 calories, 667 a day; goal 500: 1 day over, 1 under\n");
    // --ascii on a UTF-8 terminal must draw the same as a terminal that has no UTF-8.
    EXPECT_EQ(run({"--chart", "--ascii"}, two_days, 40).out, run({"--chart"}, two_days, 40, false).out);

    // A width past any terminal's ($COLUMNS=2147483647) draws the widest chart.
    const std::string widest = run({"--chart", "--goal", "500"}, two_days, 1000, false).out;
    // 1000 columns less the free last one. Hashes are one byte each, so the size in bytes is also
    // the width in columns.
    EXPECT_EQ(widest.substr(0, widest.find('\n')).size(), 999u);
    EXPECT_EQ(run({"--chart", "--goal", "500"}, two_days, std::numeric_limits<int>::max(), false).out, widest);

    // A bar that ends in the goal's cell keeps its end: 40 of 1000 is 7
    // eighths of the first cell, where a goal of 10 falls.
    const std::string small = saved_meal_text({2026, 12, 20, 8, 0}, {{"A", 100, 1000}}) +
                              saved_meal_text({2026, 12, 21, 8, 0}, {{"B", 100, 40}});
    // The goal's mark covers the first cell of the long bar. In the short one that cell holds the
    // end of the bar, and a mark there would hide the whole bar.
    EXPECT_EQ(run({"--chart", "--goal", "10"}, small, 40).out,
              "2026-12-20 1000 │██████████████████████\n"
              "2026-12-21   40 ▉\n"
              "2 days, 1040 calories, 520 a day; goal 10: 2 days over, 0 under\n");
    // The same rule with hashes: 40 of 1000 is 0.92 of a cell, rounded to one hash, and it stays
    // in place of the mark.
    EXPECT_EQ(run({"--chart", "--goal", "10"}, small, 40, false).out,
              "2026-12-20 1000 |######################\n"
              "2026-12-21   40 #\n"
              "2 days, 1040 calories, 520 a day; goal 10: 2 days over, 0 under\n");
}

TEST_F(MealsCommand, AMissingFileIsOneLineOnStderrAndStatusOne) {
    std::ostringstream out, err;
    // Calls run_meals directly, because the fixture's run would add MEALS.TXT as a second file and
    // make this a usage error.
    const std::string missing = (dir / "NONE.TXT").string();
    std::vector<std::string_view> args = {"--csv", missing};
    // Sets nothing but the clock, so the rest of the environment stays at its defaults.
    MealsEnvironment env{clock};
    EXPECT_EQ(run_meals(args, env, out, err), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "nutrilog-meals: cannot read " + missing + ": no such file\n");
}

TEST_F(MealsCommand, BadUsageIsOneLineAndAHintWithStatusTwo) {
    // Each case breaks one rule: an unknown option, a date that does not exist or is not written
    // in full, a count outside its range, a number too large for 64 bits, or options that exclude
    // each other. The bare --days is followed by the path that the fixture adds, which is no
    // number. The long recipe name has 37 characters.
    const std::vector<std::vector<std::string_view>> cases = {
        {"--bogus"},
        {"--from", "2026-02-30"},
        {"--from", "26-12-01"},
        {"--days", "0"},
        {"--days", "100001"},
        {"--goal", "99999999999999999999"},
        {"--days"},
        {"--goal", "many"},
        {"--csv", "--json"},
        {"--chart", "--recipe", "1", "X"},
        {"--days", "3", "--from", "2026-12-01"},
        {"--from", "2026-12-02", "--to", "2026-12-01"},
        {"--csv", "--goal", "2000"},
        {"--recipe", "1"},
        {"--recipe", "1", "A NAME LONGER THAN THIRTY-TWO LETTERS"},
        {"--recipe", "1", "X", "--days", "2"},
        {"--chart=yes"},
        {"ONE.TXT"},  // the fixture adds a second file
    };
    for (const auto& args : cases) {
        Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << args[0];
        // MatchesRegex has to match the whole text, and [^\n]+ cannot cross a line end, so this
        // allows exactly one line of message and the hint, with nothing before or after.
        EXPECT_THAT(r.err, MatchesRegex("nutrilog-meals: [^\n]+\nTry 'nutrilog-meals --help' for more information\\.\n"))
            << args[0];
        // Wrong usage is found before any output starts, so a script that reads stdout gets
        // nothing at all.
        EXPECT_EQ(r.out, "") << args[0];
    }
}

TEST_F(MealsCommand, HelpAndVersionGoToStdout) {
    // The file is among the arguments here too, and --help still prints the usage text in place of
    // a table.
    Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.out, StartsWith("Usage: nutrilog-meals [OPTIONS] [FILE]\n"));
    Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    // Compares with the version macro of the build, so a new version number needs no change here.
    // The std::string in front makes the + join text, which two plain literals could not do.
    EXPECT_EQ(version.out, std::string("nutrilog-meals ") + NUTRILOG_VERSION + "\n");
}

}  // namespace
}  // namespace nutrilog
