// SPDX-License-Identifier: MIT
#include "mkdb/food_db_builder.hpp"
#include "mkdb/safe_write.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "files/food_database.hpp"
#include "files/food_facts.hpp"
#include "support/food_fixture.hpp"

namespace nutrilog {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct NameAndCalories {
    std::string name;
    int calories;
    friend bool operator==(const NameAndCalories&, const NameAndCalories&) = default;
    friend std::ostream& operator<<(std::ostream& os, const NameAndCalories& f) {
        return os << '"' << f.name << "\"," << f.calories;
    }
};

std::vector<NameAndCalories> plain(const std::vector<FoodWithFacts>& foods) {
    std::vector<NameAndCalories> out;
    for (const FoodWithFacts& f : foods) out.push_back({f.food.name, f.food.calories});
    return out;
}

std::string trimmed(std::string_view field) {
    std::size_t end = field.find_last_not_of(' ');
    return std::string(field.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

int run(std::vector<std::string_view> args, std::string* out = nullptr, std::string* err = nullptr) {
    return food_fixture::mkdb(std::move(args), out, err);
}

std::vector<std::string> names_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FoodCsv, ReadsQuotedNamesLineEndsAndCapitals) {
    FoodCsv list = parse_food_csv(
        "\xEF\xBB\xBFname,calories\r\n"
        "bacon,160\r\n"
        "\r\n"
        "\"Bread, white\",75\n"
        "\"YOGURT, \"\"LITE\"\"\",012\n"
        "   \n"
        "\"ZITI\",0\n"
        "123456789012345678901234567890AB,9999");
    EXPECT_THAT(list.problems, ::testing::IsEmpty());
    EXPECT_THAT(plain(list.foods), ElementsAre(NameAndCalories{"BACON", 160}, NameAndCalories{"BREAD, WHITE", 75},
                                               NameAndCalories{"YOGURT, \"LITE\"", 12}, NameAndCalories{"ZITI", 0},
                                               NameAndCalories{"123456789012345678901234567890AB", 9999}));
    std::vector<std::size_t> lines;
    for (const FoodWithFacts& f : list.foods) lines.push_back(f.line);
    EXPECT_THAT(lines, ElementsAre(2, 4, 5, 7, 8));
}

struct BadLine {
    std::string line;
    std::string problem;
};

TEST(FoodCsv, NamesEachBadLineAndItsProblem) {
    const BadLine cases[] = {
        {"BACON", "expected 2 fields"},
        {"BACON,1,2", "found 3"},
        {"\"BACON,160", "not closed"},
        {"\"BA\"CON,160", "follows the closing double quote"},
        {"BA\"CON,160", "not enclosed in double quotes"},
        {",160", "name is empty"},
        {"\"   \",160", "name is blank"},
        {" BACON,160", "begins with a blank"},
        {"BACON ,160", "ends with a blank"},
        {"**meal** deal,500", "begins with **MEAL**"},
        {"123456789012345678901234567890ABC,1", "longer than 32 characters (33)"},
        // A character that is no letter is shown as written; a byte that is
        // no UTF-8 by its code.
        {"CR\xE2\x82\xACME,1", "the name holds \"\xE2\x82\xAC\", which a food name cannot hold"},
        {"CR\xC8ME,1", "no UTF-8 character (0xC8)"},
        {"TAB\tBED,1", "not printable ASCII (0x09)"},
        {"BACON,10000", "\"10000\" are not a whole number from 0 to 9999"},
        {"BACON,-1", "0 to 9999"},
        {"BACON,1.5", "0 to 9999"},
        {"BACON, 160", "0 to 9999"},
        {"BACON,", "the calories are missing"},
    };
    for (const BadLine& c : cases) {
        SCOPED_TRACE(c.line);
        FoodCsv list = parse_food_csv("name,calories\n\nAPPLE,15\n" + c.line + "\nBANANA,25\n");
        ASSERT_EQ(list.problems.size(), 1u);
        EXPECT_EQ(list.problems[0].line, 4u);
        EXPECT_THAT(list.problems[0].message, HasSubstr(c.problem));
        EXPECT_THAT(plain(list.foods), ElementsAre(NameAndCalories{"APPLE", 15}, NameAndCalories{"BANANA", 25}));
    }
}

TEST(FoodCsv, AccentedLettersAreTheirPlainCapitals) {
    FoodCsv list = parse_food_csv(
        "name,calories\n"
        "CR\xC3\x88ME BR\xC3\x9BL\xC3\x89" "E,95\n"  // CRÈME BRÛLÉE
        "caf\xC3\xA9 cr\xC3\xA8me,3\n"                       // café crème
        "Stra\xC3\x9F" "e \xC3\x86" "BLE \xC3\x87" "A,1\n");  // Straße ÆBLE ÇA
    EXPECT_TRUE(list.problems.empty());
    EXPECT_THAT(plain(list.foods), ElementsAre(NameAndCalories{"CREME BRULEE", 95}, NameAndCalories{"CAFE CREME", 3},
                                               NameAndCalories{"STRASSE AEBLE CA", 1}));
}

TEST(FoodCsv, RequiresTheHeader) {
    FoodCsv missing = parse_food_csv("BACON,160\nBAGEL,80\n");
    ASSERT_EQ(missing.problems.size(), 1u);
    EXPECT_EQ(missing.problems[0].line, 1u);
    EXPECT_THAT(missing.problems[0].message, HasSubstr("header"));
    EXPECT_EQ(missing.foods.size(), 1u);
    EXPECT_EQ(parse_food_csv("\n\n").problems.size(), 1u);
    EXPECT_TRUE(parse_food_csv("Name,Calories\n").problems.empty());
}

// Files as spreadsheets and data tools save them: every field quoted
// (Python's QUOTE_ALL, R's write.csv), and semicolons or tabs between the
// fields (a spreadsheet in a locale whose decimal mark is a comma).
TEST(FoodCsv, ReadsQuotedHeadersAndOtherSeparators) {
    struct Case {
        std::string text;
        std::vector<NameAndCalories> foods;
        bool with_measures = false;
    };
    const Case cases[] = {
        {"\"name\",\"calories\"\r\n\"Bacon\",\"160\"\r\n\"Bread, white\",75\r\n",
         {{"BACON", 160}, {"BREAD, WHITE", 75}}},
        {"\"NAME\",\"CALORIES\",\"MEASURES\"\n\"Butter\",\"203\",\"1 tbsp=14.2\"\n", {{"BUTTER", 203}}, true},
        {"name;calories\nBacon;160\n\"Bread; white\";75\nMilk, whole;17\n",
         {{"BACON", 160}, {"BREAD; WHITE", 75}, {"MILK, WHOLE", 17}}},
        {"\"name\";\"calories\";\"measures\"\n\"Butter\";\"203\";\"1 tbsp=14.2\"\n", {{"BUTTER", 203}}, true},
        {"name\tcalories\nBacon\t160\nMilk, whole\t17\n", {{"BACON", 160}, {"MILK, WHOLE", 17}}},
        {"name , calories\nBacon,160\n", {{"BACON", 160}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FoodCsv list = parse_food_csv(c.text);
        EXPECT_THAT(list.problems, ::testing::IsEmpty());
        EXPECT_EQ(plain(list.foods), c.foods);
        EXPECT_EQ(!list.foods.empty() && !list.foods[0].facts.measures.empty(), c.with_measures);
    }
    // Data lines go by the header's separator: a semicolon line under a
    // comma header is one field.
    FoodCsv mixed = parse_food_csv("name,calories\nBACON;160\n");
    ASSERT_EQ(mixed.problems.size(), 1u);
    EXPECT_THAT(mixed.problems[0].message, HasSubstr("expected 2 fields"));
    FoodCsv other = parse_food_csv("name|calories\nBACON|160\n");
    ASSERT_EQ(other.problems.size(), 2u);
    EXPECT_THAT(other.problems[0].message, HasSubstr("separated by commas, semicolons or tabs"));
}

TEST(FoodCsv, FormatQuotesOnlyWhatNeedsIt) {
    std::vector<Food> foods = {{"BACON", 160}, {"BREAD, WHITE", 75}, {"YOGURT, \"LITE\"", 12}};
    EXPECT_EQ(food_fixture::csv_of(foods), "name,calories\nBACON,160\n\"BREAD, WHITE\",75\n\"YOGURT, \"\"LITE\"\"\",12\n");
}

TEST(FoodBlocks, SortsInKeyOrderAndPadsTheLastRecord) {
    std::vector<Food> foods;
    for (int i = 15; i >= 1; --i) foods.push_back({"PEAR " + std::to_string(100 + i), i});
    foods.push_back({"BACON", 160});
    foods.push_back({"BA", 1});
    foods.push_back({"100% BRAN CEREAL", 75});
    RecordSet set = block_foods(foods);
    ASSERT_TRUE(set.problems.empty());
    ASSERT_EQ(set.records.size(), 2u);
    const FoodRecord& first = set.records[0];
    EXPECT_EQ(trimmed(first.key()), "100% BRAN CEREAL");
    EXPECT_EQ(first.name(1), first.key());
    EXPECT_EQ(trimmed(first.name(2)), "BA");
    EXPECT_EQ(trimmed(first.name(3)), "BACON");
    EXPECT_EQ(trimmed(first.name(4)), "PEAR 101");
    EXPECT_EQ(first.calories(4), 1);
    const FoodRecord& second = set.records[1];
    EXPECT_EQ(trimmed(second.key()), "PEAR 114");
    EXPECT_EQ(trimmed(second.name(2)), "PEAR 115");
    for (int n = 3; n <= 16; ++n) {
        EXPECT_EQ(second.name(n), std::string(32, ' ')) << n;
        // Empty entries hold the digits 0000, not blanks.
        EXPECT_EQ(std::string_view(second.bytes().data() + 32 + 36 * (n - 1) + 32, 4), "0000") << n;
    }
    EXPECT_EQ(block_foods(std::vector<Food>(foods.begin(), foods.begin() + 16)).records.size(), 1u);
}

TEST(FoodBlocks, RejectsANameGivenTwiceAfterCapitals) {
    FoodCsv list = parse_food_csv("name,calories\nBacon,160\nBAGEL,80\nBACON,150\n");
    std::vector<Problem> twice = duplicate_names(list.foods);
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_EQ(twice[0].line, 4u);
    EXPECT_EQ(twice[0].message, "\"BACON\" is given twice, first on line 2");
    RecordSet set = block_foods(food_fixture::foods_in(list.foods));
    ASSERT_EQ(set.problems.size(), 1u);
    EXPECT_EQ(set.problems[0].message, "\"BACON\" is given twice");
    EXPECT_TRUE(set.records.empty());
    EXPECT_EQ(block_foods({}).problems.size(), 1u);
}

// Names that begin alike for sixteen bytes and more, where the sort must
// look past the bytes it keeps beside each food: key order (blank below
// every other byte), and a name given twice however long it is.
TEST(FoodBlocks, OrdersAndFindsTwiceNamesThatBeginAlike) {
    const std::vector<std::string> names = {
        "CHEESE, CHEDDAR, SHARP, SLICED", "CHEESE, CHEDDAR", "CHEESE, CHEDDAR, SHARP", "CHEESE, CHEDDAR!",
        "CHEESE, CHEDDAR SHARP",          "CHEESE, CHEDDAR,", "CHEESE, CHEDDAR, MILD",  "CHEESE",
        "CHEESE, CHEDDA",                 "CHEESE, CHEDDAR, SHARP, SLICEE", "CHEESE, CHEDDAR, SHARP, SLICED 2",
    };
    std::vector<Food> foods;
    for (std::size_t i = 0; i < names.size(); ++i) foods.push_back({names[i], static_cast<int>(i)});
    RecordSet set = block_foods(foods);
    ASSERT_TRUE(set.problems.empty());
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return compare_food_keys(key_view(make_food_key(a)), key_view(make_food_key(b))) < 0;
    });
    std::vector<std::string> stored;
    for (const Food& f : foods_of(set.records)) stored.push_back(f.name);
    EXPECT_EQ(stored, expected);

    foods.push_back({"CHEESE, CHEDDAR, SHARP, SLICED", 1});
    foods.push_back({"CHEESE, CHEDDA", 2});
    RecordSet twice = block_foods(foods);
    EXPECT_THAT(twice.problems, ::testing::SizeIs(2));
    std::vector<std::string> messages;
    for (const Problem& p : twice.problems) messages.push_back(p.message);
    EXPECT_THAT(messages, ::testing::UnorderedElementsAre("\"CHEESE, CHEDDAR, SHARP, SLICED\" is given twice",
                                                          "\"CHEESE, CHEDDA\" is given twice"));
}

TEST(FoodRepair, RebuildsFromEveryReadableEntry) {
    std::string good = food_fixture::database_image();
    std::string rec1 = good.substr(0, 608), rec2 = good.substr(608, 608), rec3 = good.substr(1216);
    rec2.replace(32 + 36 * 2 + 32, 4, "12A4");      // CORN: bad calories
    rec3[32 + 36 * 1] = '\x01';                      // YOGURT, "LITE": bad name
    rec1.replace(32 + 36 * 6, 5, "bacon");           // comes back in capitals
    rec1.replace(0, 32, std::string(32, '#'));       // keys are not looked at
    std::string damaged = rec2 + rec1 + rec3 + good.substr(0, 608) + std::string(100, '\xFF');

    Repair repair = repair_database(damaged);
    EXPECT_EQ(repair.kept, 38u);
    EXPECT_EQ(repair.unreadable, 2u);
    EXPECT_EQ(repair.duplicates, 16u);
    EXPECT_EQ(repair.trailing_bytes, 100u);
    std::string rebuilt = database_bytes(repair.records);
    EXPECT_EQ(find_database_fault(rebuilt), std::nullopt);
    std::vector<Food> expected;
    for (const Food& f : food_fixture::foods()) {
        if (f.name != "CORN" && f.name != "YOGURT, \"LITE\"") expected.push_back(f);
    }
    EXPECT_EQ(foods_of(repair.records), expected);
}

TEST(FoodRepair, CommandRewritesTheFileFromItsWholeRecords) {
    food_fixture::TempDir dir;
    std::filesystem::path db = dir / "CALORIE.DAT";
    food_fixture::write_file(db, food_fixture::database_image().substr(0, 2 * 608 + 300));
    std::string out, err;
    ASSERT_EQ(run({"--repair", db.c_str()}, &out, &err), 0) << err;
    EXPECT_THAT(out, HasSubstr("kept 32 foods in 2 records; dropped 0 unreadable entries and 0 duplicates; "
                               "ignored 300 bytes"));
    EXPECT_EQ(err, "");
    FoodDatabase database(db);
    EXPECT_EQ(database.open_input(), FileResult::ok) << database.fault();
    EXPECT_EQ(database.record_count(), 2u);
    EXPECT_THAT(names_in(dir.path()), ElementsAre("CALORIE.DAT"));
}

TEST(FoodRepair, LeavesAFileWithNothingReadableAlone) {
    food_fixture::TempDir dir;
    std::filesystem::path db = dir / "CALORIE.DAT";
    std::string junk(700, '\x07');
    food_fixture::write_file(db, junk);
    std::string err;
    EXPECT_EQ(run({"--repair", db.c_str()}, nullptr, &err), 1);
    EXPECT_THAT(err, HasSubstr("no food could be recovered"));
    EXPECT_EQ(food_fixture::read_file(db), junk);
    EXPECT_EQ(run({"--repair", (dir / "MISSING.DAT").c_str()}, nullptr, &err), 1);
    EXPECT_THAT(err, HasSubstr("No such file"));
}

TEST(FoodDbCommand, BuildsADatabaseThatDumpsBackToTheSameFoods) {
    food_fixture::TempDir dir;
    food_fixture::write_file(dir / "foods.csv", food_fixture::csv());
    std::string out, err;
    ASSERT_EQ(run({(dir / "foods.csv").c_str(), (dir / "CALORIE.DAT").c_str()}, &out, &err), 0) << err;
    EXPECT_THAT(out, HasSubstr("40 foods in 3 records"));
    EXPECT_EQ(food_fixture::read_file(dir / "CALORIE.DAT"), food_fixture::database_image());

    ASSERT_EQ(run({"--dump", (dir / "CALORIE.DAT").c_str()}, &out, &err), 0) << err;
    EXPECT_EQ(out, food_fixture::csv_of(food_fixture::foods()));
    EXPECT_THAT(out, HasSubstr("\n\"YOGURT, \"\"LITE\"\"\",12\n"));
    EXPECT_THAT(names_in(dir.path()), ElementsAre("CALORIE.DAT", "foods.csv"));
}

TEST(FoodDbCommand, BadInputWritesNothingAndNamesTheLines) {
    food_fixture::TempDir dir;
    std::filesystem::path csv = dir / "foods.csv";
    std::filesystem::path db = dir / "CALORIE.DAT";
    food_fixture::write_file(db, "old contents");
    food_fixture::write_file(csv, "name,calories\n100% BRAN CEREAL,75\nBACON,ten\nbacon,1\nBACON,2\n");
    std::string err;
    EXPECT_EQ(run({csv.c_str(), db.c_str()}, nullptr, &err), 1);
    EXPECT_THAT(err, HasSubstr("nutrilog-mkdb: " + csv.string() + ":3: the calories \"ten\""));
    EXPECT_THAT(err, HasSubstr(csv.string() + ":5: \"BACON\" is given twice, first on line 4"));
    EXPECT_THAT(err, HasSubstr("not written"));
    EXPECT_EQ(food_fixture::read_file(db), "old contents");

    food_fixture::write_file(csv, "name,calories\n");
    EXPECT_EQ(run({csv.c_str(), db.c_str()}, nullptr, &err), 1);
    EXPECT_THAT(err, HasSubstr("there are no foods"));
    EXPECT_EQ(food_fixture::read_file(db), "old contents");
    EXPECT_THAT(names_in(dir.path()), ElementsAre("CALORIE.DAT", "foods.csv"));

    EXPECT_EQ(run({(dir / "none.csv").c_str(), db.c_str()}, nullptr, &err), 1);
    EXPECT_EQ(run({"--dump", csv.c_str()}, nullptr, &err), 1);
    EXPECT_THAT(err, HasSubstr("multiple of 608"));
}

TEST(FoodDbCommand, SeveralFilesBuildOneDatabaseLaterFilesWinning) {
    food_fixture::TempDir dir;
    food_fixture::write_file(dir / "foods.csv", "name,calories,measures\nAPPLE,15,1 cup=125\nBREAD,75\nCOLA,12\n");
    food_fixture::write_file(dir / "mine.csv", "name,calories\nbread,70\nZUCCHINI BREAD,90\n");
    food_fixture::write_file(dir / "more.csv", "name,calories\nAPPLE,16\n");
    std::string out, err;
    ASSERT_EQ(run({(dir / "foods.csv").c_str(), (dir / "mine.csv").c_str(), (dir / "more.csv").c_str(),
                   (dir / "CALORIE.DAT").c_str()},
                  &out, &err),
              0)
        << err;
    EXPECT_THAT(out, HasSubstr("4 foods in 1 record; 2 of them replace a food of an earlier file"));
    ASSERT_EQ(run({"--dump", (dir / "CALORIE.DAT").c_str()}, &out, &err), 0) << err;
    // APPLE from more.csv comes without the measures of the food it replaces.
    EXPECT_EQ(out, "name,calories\nAPPLE,16\nBREAD,70\nCOLA,12\nZUCCHINI BREAD,90\n");

    // One food given in three files is one food that replaces another.
    food_fixture::write_file(dir / "mine.csv", "name,calories\nAPPLE,17\n");
    ASSERT_EQ(run({(dir / "more.csv").c_str(), (dir / "mine.csv").c_str(), (dir / "more.csv").c_str(),
                   (dir / "ONE.DAT").c_str()},
                  &out, &err),
              0)
        << err;
    EXPECT_EQ(out, "wrote " + (dir / "ONE.DAT").string() + ": 1 food in 1 record; 1 of them replaces a food of an "
                   "earlier file\n");

    // A name twice in one file is still a fault, named with its file.
    food_fixture::write_file(dir / "mine.csv", "name,calories\nBREAD,70\nBread,71\n");
    EXPECT_EQ(run({(dir / "foods.csv").c_str(), (dir / "mine.csv").c_str(), (dir / "NEW.DAT").c_str()}, &out, &err),
              1);
    EXPECT_THAT(err, HasSubstr((dir / "mine.csv").string() + ":3: \"BREAD\" is given twice, first on line 2"));
    EXPECT_FALSE(std::filesystem::exists(dir / "NEW.DAT"));
}

// The reader rewrites each name where it stands (quotes undoubled, accents
// plain, capitals) and reads the facts after it again when it writes them:
// the facts come out as written, in key order, and only the winning file's.
TEST(FoodDbCommand, NamesRewrittenInPlaceKeepTheFactsBesideThem) {
    food_fixture::TempDir dir;
    food_fixture::write_file(dir / "foods.csv",
                             "name,calories,measures,protein\n"
                             "\"Cr\xC3\xA8me \"\"Br\xC3\xBBl\xC3\xA9\x65\"\"\",95,\"1 cup, heaped=250 | 2 tbsp=30\",3.5\n"
                             "\"Bread, \"\"white\"\"\",75,1 slice=28,\n"
                             "apple,15,,0.3\n"
                             "zucchini,4,1 cup=120,1.2\n");
    food_fixture::write_file(dir / "mine.csv", "name;calories;protein\nZUCCHINI;5;1.5\n\"Appl\xC3\xA9\";16;\n");
    std::string out, err;
    ASSERT_EQ(run({(dir / "foods.csv").c_str(), (dir / "mine.csv").c_str(), (dir / "CALORIE.DAT").c_str()}, &out, &err),
              0)
        << err;
    EXPECT_THAT(out, HasSubstr("4 foods in 1 record; 2 of them replace a food of an earlier file"));
    EXPECT_THAT(out, HasSubstr("household measures of 3 foods"));
    ASSERT_EQ(run({"--dump", (dir / "CALORIE.DAT").c_str()}, &out, &err), 0) << err;
    EXPECT_EQ(out,
              "name,calories,measures,protein\n"
              "APPLE,16,,\n"
              "\"BREAD, \"\"WHITE\"\"\",75,1 SLICE=28,\n"
              "\"CREME \"\"BRULEE\"\"\",95,\"1 CUP, HEAPED=250 | 1 TBSP=15\",3.5\n"
              "ZUCCHINI,5,,1.5\n");
}

// Writes to the temporary file of `target` (in the same directory, named
// after it) fail as past a file-size limit; every other file is written.
FileSystemOps too_large_to_write(const std::string& target) {
    FileSystemOps ops;
    auto failing = std::make_shared<int>(-1);
    ops.open = [failing, target](const char* path, int flags, mode_t mode) {
        int fd = ::open(path, flags, mode);
        if (std::filesystem::path(path).filename().string().starts_with("." + target + ".")) *failing = fd;
        return fd;
    };
    ops.write = [failing](int fd, const void* buf, size_t n) -> ssize_t {
        if (fd == *failing) {
            errno = EFBIG;
            return -1;
        }
        return ::write(fd, buf, n);
    };
    return ops;
}

// A build over a database with household measures whose write fails: the
// old database and its measures stay as they were and still go together.
// When only the measures cannot be written, the new database has none (the
// old ones do not match it) rather than wrong ones.
TEST(FoodDbCommand, AFailedBuildLeavesTheOldDatabaseAndItsMeasuresAPair) {
    struct Case {
        const char* name;
        const char* csv;
        const char* failing;
        const char* said;
    };
    const Case cases[] = {
        {"new measures, the database fails", "name,calories,measures\nAPPLE,16,1 medium=150\nBREAD,75\n",
         "CALORIE.DAT", "CALORIE.DAT: cannot write"},
        {"no measures, the database fails", "name,calories\nAPPLE,16\nBREAD,75\n", "CALORIE.DAT",
         "CALORIE.DAT: cannot write"},
        {"new measures, the measures fail", "name,calories,measures\nAPPLE,16,1 medium=150\nBREAD,75\n",
         "CALORIE.MSR", "CALORIE.DAT was written without its household measures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        food_fixture::TempDir dir;
        const std::filesystem::path db = dir / "CALORIE.DAT";
        const std::filesystem::path msr = dir / "CALORIE.MSR";
        food_fixture::write_file(dir / "old.csv", "name,calories,measures\nAPPLE,15,1 medium=182\nBREAD,75\n");
        ASSERT_EQ(run({(dir / "old.csv").c_str(), db.c_str()}), 0);
        const std::string old_db = food_fixture::read_file(db);
        const std::string old_msr = food_fixture::read_file(msr);
        food_fixture::write_file(dir / "new.csv", c.csv);

        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(run_mkdb(std::vector<std::string_view>{(dir / "new.csv").c_str(), db.c_str()}, out, err,
                           too_large_to_write(c.failing)),
                  1);
        EXPECT_THAT(err.str(), HasSubstr(c.said));
        EXPECT_THAT(err.str(), HasSubstr(std::strerror(EFBIG)));
        EXPECT_THAT(names_in(dir.path()), ElementsAre("CALORIE.DAT", "CALORIE.MSR", "new.csv", "old.csv"));
        FoodFactsFile measures(msr);
        if (std::string_view(c.failing) == "CALORIE.DAT") {
            EXPECT_THAT(err.str(), HasSubstr("nothing written"));
            EXPECT_EQ(food_fixture::read_file(db), old_db);
            EXPECT_EQ(food_fixture::read_file(msr), old_msr);
            ASSERT_TRUE(measures.open(db)) << measures.fault();
            EXPECT_THAT(measures.measures("APPLE"), ElementsAre(Measure{"MEDIUM", 18200}));
        } else {
            EXPECT_NE(food_fixture::read_file(db), old_db);
            EXPECT_FALSE(measures.open(db));
            EXPECT_THAT(measures.fault(), HasSubstr("another food database"));
        }
    }
}

TEST(FoodDbCommand, AtomicWriteFailsCleanlyWhenTheDirectoryIsMissing) {
    food_fixture::TempDir dir;
    std::optional<std::string> error = write_file_atomically(dir / "no" / "CALORIE.DAT", "x");
    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, HasSubstr("temporary file"));
    EXPECT_TRUE(names_in(dir.path()).empty());
}

// What the target holds after a build: a device or FIFO is never replaced,
// a link is written through, an input is never the output.
TEST(FoodDbCommand, TargetsThatAreNoPlainFileOrAnInputAreRefusedAndLinksWrittenThrough) {
    ::alarm(20);  // a FIFO opened for reading must not hang the build
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& dir)> prepare;
        const char* input;
        const char* target;
        int status;
        const char* said;
    };
    const std::vector<Case> cases = {
        {"FIFO as the target", [](auto& d) { ::mkfifo((d / "CALORIE.DAT").c_str(), 0600); }, "foods.csv",
         "CALORIE.DAT", 1, "exists and is not a regular file"},
        {"the input as the target", [](auto&) {}, "foods.csv", "foods.csv", 1, "is the input"},
        {"a hard link to the input", [](auto& d) { std::filesystem::create_hard_link(d / "foods.csv", d / "C.DAT"); },
         "foods.csv", "C.DAT", 1, "is the input"},
        {"FIFO as the input", [](auto& d) { ::mkfifo((d / "pipe.csv").c_str(), 0600); }, "pipe.csv", "CALORIE.DAT",
         1, "Not a regular file"},
        {"a link as the target",
         [](auto& d) {
             std::filesystem::create_directory(d / "data");
             std::filesystem::create_symlink("data/REAL.DAT", d / "CALORIE.DAT");
         },
         "foods.csv", "CALORIE.DAT", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        food_fixture::TempDir dir;
        food_fixture::write_file(dir / "foods.csv", food_fixture::csv());
        c.prepare(dir.path());
        std::string err;
        EXPECT_EQ(run({(dir / c.input).c_str(), (dir / c.target).c_str()}, nullptr, &err), c.status) << err;
        EXPECT_THAT(err, HasSubstr(c.said));
        EXPECT_EQ(food_fixture::read_file(dir / "foods.csv"), food_fixture::csv());
    }
    ::alarm(0);

    food_fixture::TempDir dir;
    ::mkfifo((dir / "CALORIE.DAT").c_str(), 0600);
    food_fixture::write_file(dir / "foods.csv", food_fixture::csv());
    run({(dir / "foods.csv").c_str(), (dir / "CALORIE.DAT").c_str()});
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "CALORIE.DAT"));
    std::filesystem::remove(dir / "CALORIE.DAT");
    std::filesystem::create_directory(dir / "data");
    std::filesystem::create_symlink("data/REAL.DAT", dir / "CALORIE.DAT");
    ASSERT_EQ(run({(dir / "foods.csv").c_str(), (dir / "CALORIE.DAT").c_str()}), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "CALORIE.DAT"));
    EXPECT_EQ(food_fixture::read_file(dir / "data" / "REAL.DAT"), food_fixture::database_image());
    EXPECT_THAT(names_in(dir / "data"), ElementsAre("REAL.DAT"));
}

// A control byte other than the line ends.
bool holds_a_control_byte(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c != '\n' && is_control(c); });
}

// Refusals of the builder: each names what is wrong on one line, shows what
// it quotes of the input escaped, and writes nothing.
TEST(FoodDbCommand, RefusalsNameTheFaultEscapedAndWriteNothing) {
    const std::string with_measures = "name,calories,measures\nBREAD,75,1 slice=28\n";
    struct Case {
        const char* name;
        std::string csv;
        std::function<void(const std::filesystem::path& dir)> prepare;
        std::vector<std::string> args;  // in the scratch directory; "" stands for the CSV
        std::string said;
    };
    const std::vector<Case> cases = {
        {"the database named .MSR", with_measures, [](auto&) {}, {"", "CALORIE.MSR"},
         "CALORIE.MSR would also be its household-measures file"},
        {"the database a link to its .MSR", with_measures,
         [](auto& d) {
             food_fixture::write_file(d / "CALORIE.MSR", "x");
             std::filesystem::create_symlink("CALORIE.MSR", d / "CALORIE.DAT");
         },
         {"", "CALORIE.DAT"}, "would also be its household-measures file"},
        {"control bytes in the calories", "name,calories\nBACON,\"1\x1B[2J\x1B]0;PWN\x07\"\n", [](auto&) {},
         {"", "CALORIE.DAT"}, "the calories \"1\\x1B[2J\\x1B]0;PWN\\x07\" are not a whole number"},
        {"control bytes in a measure", "name,calories,measures\nBREAD,75,1 sl\x1B[2Jice\n", [](auto&) {},
         {"", "CALORIE.DAT"}, "\"1 SL\\x1B[2JICE\" has no"},
        {"a dump of a name with a control byte", "", 
         [](auto& d) {
             std::vector<FoodRecord> records = food_fixture::records();
             records[1].set_entry(3, "CHEESE,\x1B[2J", 100);
             food_fixture::write_file(d / "CALORIE.DAT", database_bytes(records));
         },
         {"--dump", "CALORIE.DAT"}, "record 2, entry 3 \"CHEESE,\\x1B[2J\": the name holds a character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        food_fixture::TempDir dir;
        if (!c.csv.empty()) food_fixture::write_file(dir / "foods.csv", c.csv);
        c.prepare(dir.path());
        std::vector<std::filesystem::path> before;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) before.push_back(entry.path());
        std::vector<std::string> paths;
        for (const std::string& a : c.args) paths.push_back(a.starts_with("--") ? a : (dir / (a.empty() ? "foods.csv" : a)).string());
        std::vector<std::string_view> args(paths.begin(), paths.end());
        std::string out, err;
        EXPECT_EQ(run(args, &out, &err), 1);
        EXPECT_THAT(err, HasSubstr(c.said));
        EXPECT_FALSE(holds_a_control_byte(err)) << err;
        EXPECT_EQ(out, "");
        EXPECT_EQ(names_in(dir.path()).size(), before.size());
    }
}

TEST(FoodDbCommand, ANewDatabaseTakesItsModeFromTheUmaskAndAReplacedOneKeepsItsMode) {
    food_fixture::TempDir dir;
    food_fixture::write_file(dir / "foods.csv", food_fixture::csv());
    mode_t old_mask = ::umask(027);
    int status = run({(dir / "foods.csv").c_str(), (dir / "CALORIE.DAT").c_str()});
    ::umask(old_mask);
    ASSERT_EQ(status, 0);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "CALORIE.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ::chmod((dir / "CALORIE.DAT").c_str(), 0604);
    ASSERT_EQ(run({(dir / "foods.csv").c_str(), (dir / "CALORIE.DAT").c_str()}), 0);
    ASSERT_EQ(::stat((dir / "CALORIE.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

TEST(FoodDbCommand, AFailedSyncOfTheDirectoryIsReported) {
    food_fixture::TempDir dir;
    FileSystemOps ops;
    ops.fsync = [](int fd) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            errno = EIO;
            return -1;
        }
        return ::fsync(fd);
    };
    std::optional<std::string> error = write_file_atomically(dir / "CALORIE.DAT", "x", ops);
    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, HasSubstr("could not be synced"));
}

TEST(FoodDbCommand, ADumpThatCannotReadOrWriteItAllFails) {
    food_fixture::TempDir dir;
    food_fixture::write_file(dir / "CALORIE.DAT", food_fixture::database_image());
    FileSystemOps ops;
    int reads = 0;
    ops.pread = [&reads](int fd, void* buf, size_t n, off_t at) -> ssize_t {
        if (++reads == 3) {
            errno = EIO;
            return -1;
        }
        return ::pread(fd, buf, n, at);
    };
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(run_mkdb(std::vector<std::string_view>{"--dump", (dir / "CALORIE.DAT").c_str()}, out, err, ops), 1);
    EXPECT_THAT(err.str(), HasSubstr("a read failed"));

    std::filesystem::path mkdb = std::filesystem::path(NUTRILOG_BINARY_DIR) / "nutrilog-mkdb";
    if (!std::filesystem::exists(mkdb)) GTEST_SKIP() << "nutrilog-mkdb not built";
    int raw = std::system(("'" + mkdb.string() + "' --dump '" + (dir / "CALORIE.DAT").string() + "' >/dev/full 2>/dev/null").c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1);
}

TEST(FoodDbCommand, ArgumentsOutsideTheUsageGiveStatusTwo) {
    std::string out, err;
    EXPECT_EQ(run({"--help"}, &out, &err), 0);
    EXPECT_THAT(out, HasSubstr("Usage: nutrilog-mkdb FOODS.csv... CALORIE.DAT"));
    const std::vector<std::vector<std::string_view>> wrong = {
        {}, {"foods.csv"}, {"--dump"}, {"--bogus", "x"}, {"a", "-b", "c"}, {"--dump", "a", "b"}, {"-x", "y"},
    };
    for (const auto& args : wrong) {
        EXPECT_EQ(run(args, &out, &err), 2) << args.size();
        EXPECT_THAT(err, HasSubstr("Try 'nutrilog-mkdb --help' for more information.\n"));
    }
}

int exit_status(const std::string& command) {
    int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// SIGTERM while the database is written: the temporary file goes with the
// program, and the target keeps its old content.
TEST(FoodDbBinary, AStopSignalRemovesTheTemporaryFile) {
    std::filesystem::path mkdb = std::filesystem::path(NUTRILOG_BINARY_DIR) / "nutrilog-mkdb";
    if (!std::filesystem::exists(mkdb)) GTEST_SKIP() << "nutrilog-mkdb not built";
    food_fixture::TempDir dir;
    // Enough foods that writing them takes a moment after the file appears.
    std::vector<Food> foods = food_fixture::foods();
    for (int i = 0; i < 200000; ++i) foods.push_back({"MANY " + std::to_string(100000 + i), i % 9999});
    std::sort(foods.begin(), foods.end(), [](const Food& a, const Food& b) { return a.name < b.name; });
    food_fixture::write_file(dir / "foods.csv", food_fixture::csv_of(foods));
    food_fixture::write_file(dir / "CALORIE.DAT", "old");
    bool stopped_while_writing = false;
    for (int attempt = 0; attempt < 10 && !stopped_while_writing; ++attempt) {
        int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, dir.path().c_str(), IN_CREATE), 0);
        std::fflush(stdout);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
            ::execl(mkdb.c_str(), "nutrilog-mkdb", (dir / "foods.csv").c_str(), (dir / "CALORIE.DAT").c_str(),
                    static_cast<char*>(nullptr));
            _exit(127);
        }
        char events[4096];
        ASSERT_GT(::read(watch, events, sizeof events), 0);  // the temporary file was created
        ::kill(pid, SIGTERM);
        ::close(watch);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Whenever the signal came, no temporary file is left behind.
        EXPECT_THAT(names_in(dir.path()), ElementsAre("CALORIE.DAT", "foods.csv"));
        // On a busy machine the signal may come only after the new database
        // was renamed into place: that is a finished build, so try again.
        stopped_while_writing = WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM &&
                                food_fixture::read_file(dir / "CALORIE.DAT") == "old";
        if (!stopped_while_writing) food_fixture::write_file(dir / "CALORIE.DAT", "old");
    }
    ASSERT_TRUE(stopped_while_writing) << "the build always ended before the signal";
}

TEST(FoodDbBinary, BuildsDumpsAndRepairsThroughFixfile) {
    std::filesystem::path mkdb = std::filesystem::path(NUTRILOG_BINARY_DIR) / "nutrilog-mkdb";
    std::filesystem::path fixfile = std::filesystem::path(NUTRILOG_BINARY_DIR) / "fixfile";
    if (!std::filesystem::exists(mkdb) || !std::filesystem::exists(fixfile)) GTEST_SKIP() << "tools not built";
    food_fixture::TempDir dir;
    food_fixture::write_file(dir / "foods.csv", food_fixture::csv());
    std::string quiet = " >" + quote(dir / "out.txt") + " 2>" + quote(dir / "err.txt");
    ASSERT_EQ(exit_status(quote(mkdb) + " " + quote(dir / "foods.csv") + " " + quote(dir / "CALORIE.DAT") + quiet), 0);
    ASSERT_EQ(exit_status(quote(mkdb) + " --dump " + quote(dir / "CALORIE.DAT") + " >" + quote(dir / "dump.csv")), 0);
    EXPECT_EQ(food_fixture::read_file(dir / "dump.csv"), food_fixture::csv_of(food_fixture::foods()));
    EXPECT_EQ(exit_status(quote(mkdb) + " --dump" + quiet), 2);
    EXPECT_EQ(exit_status(quote(mkdb) + " " + quote(dir / "CALORIE.DAT") + " " + quote(dir / "OTHER.DAT") + quiet), 1)
        << "a database is no CSV";
    EXPECT_FALSE(std::filesystem::exists(dir / "OTHER.DAT"));

    std::string image = food_fixture::database_image();
    image.replace(608 + 3, 1, "X");  // the second key no longer names its first food
    food_fixture::write_file(dir / "CALORIE.DAT", image);
    ASSERT_EQ(exit_status("cd " + quote(dir.path()) + " && " + quote(fixfile) + quiet), 0);
    EXPECT_EQ(food_fixture::read_file(dir / "CALORIE.DAT"), food_fixture::database_image());
    EXPECT_THAT(food_fixture::read_file(dir / "out.txt"), HasSubstr("kept 40 foods"));

    // Started in a directory whose name holds a line break, it repairs that
    // directory's database and not the one its first line names.
    const std::filesystem::path odd = dir / "nl\nother";
    std::filesystem::create_directories(odd);
    std::filesystem::create_directories(dir / "nl");
    food_fixture::write_file(odd / "CALORIE.DAT", image);
    food_fixture::write_file(dir / "nl" / "CALORIE.DAT", image);
    ASSERT_EQ(exit_status("cd " + quote(odd) + " && " + quote(fixfile) + quiet), 0);
    EXPECT_EQ(food_fixture::read_file(odd / "CALORIE.DAT"), food_fixture::database_image());
    EXPECT_EQ(food_fixture::read_file(dir / "nl" / "CALORIE.DAT"), image);
}

}  // namespace
}  // namespace nutrilog
