// SPDX-License-Identifier: MIT
#include "files/meal_file.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "history/saved_meals.hpp"
#include "support/scratch_dir.hpp"

namespace nutrilog {
namespace {

using test::read_bytes;
using test::ScratchDir;
using test::write_bytes;

// Month, day, hour and minute all differ, so a header that mixed two of them up would not come out
// as 03/14/91 12:05.
constexpr DateTime kPiDay{1991, 3, 14, 12, 5};

// The name fills columns 1 to 32 of an item line. An amount of 8 columns and calories of 6 follow,
// which makes the 46 of a whole record.
std::string name32(std::string_view name) { return fit(name, 32); }

// Amounts are in hundredths, so 1250 is written as 12.50. The calories add up to 80 + 86 + 1125 =
// 1291, the total that callers pass along with these items.
std::vector<MealItem> three_items() {
    return {{name32("APPLE"), 400, 80}, {name32("MILK"), 800, 86}, {name32("CHEESE PIZZA"), 1250, 1125}};
}

// Builds the expected bytes of a whole file. The last line gets its CR LF too, as a save ends each
// of its lines that way.
std::string as_file(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

// Gives text the width of a record in memory. In the file trailing spaces are dropped, so this is
// for comparing with line() and the formatting functions, not with the file's bytes.
std::string pad46(std::string_view text) {
    std::string s(text);
    s.resize(46, ' ');
    return s;
}

// Every line of the file, as read back, with trailing spaces removed.
std::vector<std::string> read_lines(MealFile& file) {
    // The loop ends on whatever status is not ok, an error as well as the end of the file. A
    // caller that has to tell the two apart must look at the status of a further read_next().
    std::vector<std::string> lines;
    while (file.read_next().ok()) {
        std::string line = file.line();
        // line() is padded to the full 46 columns however short the line in the file is.
        EXPECT_EQ(line.size(), 46u);
        // On an all-blank line find_last_not_of gives npos, and npos + 1 wraps round to 0, so the
        // whole line is erased and an empty string is left.
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
    }
    return lines;
}

// The expected bytes are spelled out in full so that a change in column widths, line ends or
// trailing spaces shows up. Blank records come out as a bare CR LF, and the header is followed by
// no padding.
TEST(MealFileSave, FirstSaveCreatesTheFileWithTheMealByteForByte) {
    ScratchDir dir;
    auto file = dir / "MEALS.TXT";
    ASSERT_TRUE(append_meal(file, three_items(), 1291, kPiDay).ok);
    EXPECT_EQ(read_bytes(file), as_file({
                                    "**MEAL** 03/14/91 12:05",
                                    "APPLE                               4.00    80",
                                    "MILK                                8.00    86",
                                    "CHEESE PIZZA                       12.50  1125",
                                    "",
                                    "..........TOTAL CALORIES                  1291",
                                    "~~~~~~~~~~                          ~~~~~~~~~~",
                                    "",
                                }));
}

// The second save must leave the first one's bytes alone. The dates also check that years are cut
// to two digits and that small numbers get leading zeros: 2002, 1, 2, 0, 7 becomes 01/02/02 00:07.
TEST(MealFileSave, EachSaveAppendsAWholeCopyWithItsOwnHeader) {
    ScratchDir dir;
    auto file = dir / "MEALS.TXT";
    std::vector<MealItem> meal = {{name32("PEAR"), 50, 5}};
    ASSERT_TRUE(append_meal(file, meal, 5, {2001, 12, 31, 23, 59}).ok);
    ASSERT_TRUE(append_meal(file, meal, 5, {2002, 1, 2, 0, 7}).ok);
    // The two saves differ in nothing but their header, so one list of the lines after it serves
    // both. The amount 50 is written as 0.50 and the 5 calories as 05.
    std::vector<std::string> one_meal_tail = {
        name32("PEAR") + "    0.50    05",
        "",
        "..........TOTAL CALORIES                    05",
        "~~~~~~~~~~                          ~~~~~~~~~~",
        "",
    };
    std::vector<std::string> expected = {"**MEAL** 12/31/01 23:59"};
    expected.insert(expected.end(), one_meal_tail.begin(), one_meal_tail.end());
    expected.push_back("**MEAL** 01/02/02 00:07");
    expected.insert(expected.end(), one_meal_tail.begin(), one_meal_tail.end());
    EXPECT_EQ(read_bytes(file), as_file(expected));
}

// A meal without items still gets its five fixed records: header, blank, total, rule and blank.
// Here they are compared as held in memory, where the blank ones are 46 spaces.
TEST(MealFileSave, EmptyMealAndZeroCalorieItem) {
    std::vector<std::string> empty = saved_meal_lines({}, 0, kPiDay);
    EXPECT_EQ(empty, (std::vector<std::string>{
                         pad46("**MEAL** 03/14/91 12:05"),
                         pad46(""),
                         "..........TOTAL CALORIES                    00",
                         "~~~~~~~~~~                          ~~~~~~~~~~",
                         pad46(""),
                     }));

    // One item brings the five fixed records to six and stands right after the header. Zero
    // calories are written as 00, since calories have at least two digits.
    std::vector<std::string> zero = saved_meal_lines({{name32("WATER"), 1200, 0}}, 0, kPiDay);
    ASSERT_EQ(zero.size(), 6u);
    EXPECT_EQ(zero[1], name32("WATER") + "   12.00    00");
}

// With both items kept there would be 5 + 2 = 7 records. Six, with TOAST directly after the
// header, show that the blank name left no empty line behind.
TEST(MealFileSave, ItemsWithBlankNamesAreLeftOut) {
    std::vector<MealItem> items = {{name32(""), 100, 10}, {name32("TOAST"), 100, 70}};
    std::vector<std::string> records = saved_meal_lines(items, 70, kPiDay);
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[1].substr(0, 5), "TOAST");
}

// The label and its padding take 40 columns and the number the last 6, aligned to the right. The
// totals run from the two-digit minimum up to 129987, which fills all six columns with no blank
// before it.
TEST(MealFileSave, TotalLineKeepsEveryDigitOfLargeTotals) {
    struct Case {
        long total;
        std::string_view number_columns;  // columns 41-46
    };
    for (Case c : {Case{0, "    00"}, Case{5, "    05"}, Case{80, "    80"}, Case{1291, "  1291"},
                   Case{9999, "  9999"}, Case{10000, " 10000"}, Case{129987, "129987"}}) {
        std::string line = format_meal_total_line(c.total);
        ASSERT_EQ(line.size(), 46u) << c.total;
        // The label has 24 characters, so 16 spaces follow it up to column 40. A number that
        // spilled to the left would overwrite some of them.
        EXPECT_EQ(line.substr(0, 40), pad46("..........TOTAL CALORIES").substr(0, 40)) << c.total;
        EXPECT_EQ(line.substr(40), c.number_columns) << c.total;
    }
}

// The meal starts on a line of its own, and in place of a final 0x1A end
// mark (a 0x1A anywhere else is a character and stays).
TEST(MealFileSave, ASaveStartsOnALineOfItsOwnInPlaceOfAFinalEndMark) {
    // `held` is what the file has before the save, `kept_as` what must stand before the new meal
    // afterwards, and `lines_before` how many lines a reader then finds ahead of the meal's
    // header.
    struct Case {
        std::string held;
        std::string kept_as;
        std::size_t lines_before = 1;
    };
    // What gets added depends on how the data ends once one final 0x1A is off: CR LF after plain
    // text, LF alone after a CR, nothing after an LF or when no bytes remain. Of two marks only
    // the last goes, so the first stays as part of its line.
    const Case cases[] = {
        {"EDITED BY HAND", "EDITED BY HAND\r\n"},
        {"CUT SHORT\r", "CUT SHORT\r\n"},
        {"WHOLE LINE\r\n", "WHOLE LINE\r\n"},
        {"UNIX LINE\n", "UNIX LINE\n"},
        {"WHOLE LINE\r\n\x1A", "WHOLE LINE\r\n"},
        {"NO LINE END\x1A", "NO LINE END\r\n"},
        {"CUT SHORT\r\x1A", "CUT SHORT\r\n"},
        {"\x1A", "", 0},
        {"TWO MARKS\x1A\x1A", "TWO MARKS\x1A\r\n"},
    };
    // A save into a directory of its own gives the bytes of the meal alone. The cases below can
    // then check the join exactly, as old bytes plus these.
    ScratchDir empty;
    ASSERT_TRUE(append_meal(empty / "MEALS.TXT", three_items(), 1291, kPiDay).ok);
    const std::string meal = read_bytes(empty / "MEALS.TXT");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.held));
        ScratchDir dir;
        write_bytes(dir / "MEALS.TXT", c.held);
        ASSERT_TRUE(append_meal(dir / "MEALS.TXT", three_items(), 1291, kPiDay).ok);
        EXPECT_EQ(read_bytes(dir / "MEALS.TXT"), c.kept_as + meal);
        MealFile file(dir / "MEALS.TXT");
        ASSERT_TRUE(file.open_input().ok());
        std::vector<std::string> lines = read_lines(file);
        // The meal is 8 lines: header, three items, blank, total, rule and blank. If the join had
        // glued the header to an old line, or left an extra empty line, the count or the header's
        // place would be off.
        ASSERT_EQ(lines.size(), 8 + c.lines_before);
        EXPECT_EQ(lines[c.lines_before], "**MEAL** 03/14/91 12:05");
    }
}

// Thirteen items and the five fixed lines make 18. The calories are 10 times 0 to 12, which add up
// to the 780 passed as the total.
TEST(MealFileSave, ThirteenItemsMakeEighteenLinesOfWhichItemsFillAllColumns) {
    ScratchDir dir;
    auto file = dir / "MEALS.TXT";
    std::vector<MealItem> items;
    for (int i = 0; i < 13; ++i) items.push_back({name32("FOOD " + std::to_string(i + 1)), 100 * (i + 1), 10 * i});
    ASSERT_TRUE(append_meal(file, items, 780, kPiDay).ok);

    std::string bytes = read_bytes(file);
    std::vector<std::string> raw;
    // Splits on CR LF without going through MealFile, so the raw line lengths can be seen. `end`
    // is set in the condition, and the step goes 2 bytes past it, over the CR and LF.
    for (std::size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        raw.push_back(bytes.substr(start, end - start));
    }
    ASSERT_EQ(raw.size(), 18u);
    // The header has 23 characters and no trailing spaces in the file, while item lines reach
    // column 46 because their last column holds a digit.
    EXPECT_EQ(raw[0].size(), 23u);
    for (int i = 1; i <= 13; ++i) EXPECT_EQ(raw[i].size(), 46u) << raw[i];
    EXPECT_EQ(raw[13], name32("FOOD 13") + "   13.00   120");
    EXPECT_TRUE(raw[14].empty());
    EXPECT_TRUE(raw[17].empty());
}

// An LF let through from a name would split its record into two lines, and a reader would take the
// second for something else. Each such character becomes one space, so the columns after the name
// keep their places.
TEST(MealFileSave, ControlCharactersInARecordAreWrittenAsSpaces) {
    ScratchDir dir;
    auto file = dir / "MEALS.TXT";
    ASSERT_TRUE(append_meal(file, {{name32("BAD\x1A\nNAME\t"), 100, 1}}, 1, kPiDay).ok);
    MealFile meal_file(file);
    ASSERT_TRUE(meal_file.open_input().ok());
    std::vector<std::string> lines = read_lines(meal_file);
    // Header, item and the four closing lines. A name written with its LF would make seven.
    ASSERT_EQ(lines.size(), 6u);
    // The 0x1A and the LF turn into the two spaces between the words. The tab becomes a space as
    // well and is lost in the padding.
    EXPECT_EQ(lines[1], name32("BAD  NAME") + "    1.00    01");
}

// `lines` holds what read_lines() should return, so the expected texts have no trailing spaces and
// are at most 46 characters long.
struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

// Either LF or CR LF ends a line, and so does the end of the data. A CR followed by other text is
// kept, while a tab reads as a space. A 0x1A is an end mark only as the very last byte of the
// file.
TEST(MealFileRead, LinesAsTheyStandInTheFile) {
    std::string long_line(50, 'X');
    std::string full_line(46, 'Y');
    // Some literals are split, as in "AB\x1A" "CD", because a hex escape takes in every hex digit
    // after it: written in one piece, the C and D would become part of the escape.
    std::vector<ReadCase> cases = {
        {"CR LF", "AB\r\nCD\r\n", {"AB", "CD"}},
        {"bare LF", "AB\nCD\n", {"AB", "CD"}},
        {"no final line end", "AB\r\nCD", {"AB", "CD"}},
        {"CR ending the data", "AB\r", {"AB"}},
        {"0x1A as the last byte", std::string("AB\r\n\x1A"), {"AB"}},
        {"0x1A as the last byte of a line", std::string("AB\r\x1A"), {"AB"}},
        {"0x1A alone", std::string("\x1A"), {}},
        {"meals after a DOS end mark", std::string("AB\r\n\x1A\r\n**MEAL**\r\n"), {"AB", "\x1A", "**MEAL**"}},
        {"0x1A inside a line", std::string("AB\x1A" "CD\r\n"), {"AB\x1A" "CD"}},
        {"0x1A first", std::string("\x1A" "AB\r\n"), {"\x1A" "AB"}},
        {"0x1A ending a long line", std::string(50, 'Z') + "\x1A", {std::string(46, 'Z')}},
        {"empty file", "", {}},
        {"blank lines", "\r\n\n\r\n", {"", "", ""}},
        {"longer than 46", long_line + "\r\nNEXT\r\n", {std::string(46, 'X'), "NEXT"}},
        {"exactly 46", full_line + "\r\n" + full_line, {full_line, full_line}},
        {"tab", "A\tB\r\n", {"A B"}},
        {"CR inside a line", "A\rB\r\n", {"A\rB"}},
    };
    // Each case also with reads of one byte, so that every byte (a 0x1A
    // among them) is the last of what a read gave.
    FileSystemOps byte_reads;
    // Whether a 0x1A or a CR is the last byte of the file can be known only after a further read
    // has given nothing. Reads of one byte make the reader carry that question over from one read
    // to the next.
    byte_reads.read = [](int fd, void* buf, size_t n) { return ::read(fd, buf, std::min<size_t>(n, 1)); };
    for (const ReadCase& c : cases) {
        for (const FileSystemOps& ops : {FileSystemOps{}, byte_reads}) {
            ScratchDir dir;
            write_bytes(dir / "MEALS.TXT", c.bytes);
            MealFile file(dir / "MEALS.TXT", ops);
            ASSERT_TRUE(file.open_input().ok()) << c.name;
            EXPECT_EQ(read_lines(file), c.lines) << c.name;
            // The end is lasting: read_lines() has already met it once, and two more reads still
            // report it. After it line() is all blanks, so the text of the last line cannot be
            // taken for a new one.
            EXPECT_EQ(file.read_next(), kStatusNoNext) << c.name;
            EXPECT_EQ(file.line(), std::string(46, ' ')) << c.name;
            EXPECT_EQ(file.read_next().category(), '1') << c.name;
            file.close();
        }
    }
}

TEST(MealFileRead, ALineLongerThanTheReadBufferKeepsItsFirst46Characters) {
    ScratchDir dir;
    // The first line has 4 + 307200 characters with a 0x1A at offset 204800. Since that is not the
    // file's last byte, it must neither end the line nor stop the reading.
    std::string huge = "HEAD" + std::string(300 * 1024, 'x');
    huge[200 * 1024] = '\x1A';
    write_bytes(dir / "MEALS.TXT", huge + "\r\nNEXT\r\n" + std::string(200 * 1024, 'y'));
    MealFile file(dir / "MEALS.TXT");
    ASSERT_TRUE(file.open_input().ok());
    // The rest of the long line is dropped up to its line end, so NEXT is read as a line of its
    // own. The last line is cut in the same way although no line end closes it.
    EXPECT_EQ(read_lines(file), (std::vector<std::string>{huge.substr(0, 46), "NEXT", std::string(46, 'y')}));
}

TEST(MealFileRead, LinesCrossingTheReadBufferComeBackWhole) {
    ScratchDir dir;
    std::vector<std::string> expected;
    std::string bytes;
    for (int i = 0; i < 6000; ++i) {
        // Up to four digits and 39 letters make at most 43 characters, so no line is cut at 46.
        // The changing lengths let the ends of blocks fall at many places within a line, and the
        // number tells which line went wrong.
        std::string line = std::to_string(i) + std::string(static_cast<std::size_t>(i % 40), 'a' + i % 26);
        expected.push_back(line);
        // One line in three ends with a bare LF and the others with CR LF, so both kinds occur
        // throughout the data.
        bytes += line + (i % 3 == 0 ? "\n" : "\r\n");
    }
    // Makes sure that the data runs over more than two stretches of 64 KiB. Fewer or shorter lines
    // could let the test pass without a line ever crossing from one block to the next.
    ASSERT_GT(bytes.size(), 2u * 64 * 1024);
    write_bytes(dir / "MEALS.TXT", bytes);
    MealFile file(dir / "MEALS.TXT");
    ASSERT_TRUE(file.open_input().ok());
    EXPECT_EQ(read_lines(file), expected);
}

// A failed open leaves the object usable but not open: a read then returns a status of category
// '4', apart from the '1' of an end of file. The reason names the file without its directory.
TEST(MealFileRead, OpenFailsForAMissingFileOrADirectory) {
    ScratchDir dir;
    MealFile missing(dir / "MEALS.TXT");
    EXPECT_NE(missing.open_input().category(), '0');
    EXPECT_EQ(missing.read_next().category(), '4');

    std::filesystem::create_directory(dir / "MEALS.TXT");
    MealFile directory(dir / "MEALS.TXT");
    EXPECT_NE(directory.open_input().category(), '0');
    EXPECT_EQ(directory.failure_reason(), "MEALS.TXT is a directory");
}

// Guards a test against an open that would block for ever.
class HangGuard {
public:
    // After 10 seconds SIGALRM ends the process, as its default action does, so a blocked open
    // turns into a failed run instead of one that never finishes.
    HangGuard() { ::alarm(10); }
    // An alarm of 0 cancels the pending one. Without this it would go off in some later test.
    ~HangGuard() { ::alarm(0); }
};

// Opening a FIFO normally waits until another process opens its other end, and here none ever
// does. Reading and saving both have to refuse with the same reason.
TEST(MealFileNotARegularFile, AFifoOrADeviceIsRefusedWithoutWaiting) {
    HangGuard guard;
    for (bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "/dev/null");
        ScratchDir dir;
        auto file = dir / "MEALS.TXT";
        if (fifo) {
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        } else {
            // The name is a link here, so the file type has to be judged from what the link leads
            // to, not from the link itself.
            std::filesystem::create_symlink("/dev/null", file);
        }
        MealFile reader(file);
        EXPECT_NE(reader.open_input().category(), '0');
        EXPECT_EQ(reader.failure_reason(), "MEALS.TXT is not a regular file");
        SaveResult saved = append_meal(file, three_items(), 1291, kPiDay);
        EXPECT_FALSE(saved.ok);
        EXPECT_EQ(saved.reason, "MEALS.TXT is not a regular file");
    }
}

TEST(MealFileRead, AFailedReadIsNeitherALineNorTheEnd) {
    ScratchDir dir;
    write_bytes(dir / "MEALS.TXT", "AB\r\nCD\r\n");
    FileSystemOps ops;
    int reads = 0;
    ops.read = [&reads](int fd, void* buf, size_t n) -> ssize_t {
        // The first read gives exactly "AB\r\n", one whole line. The second line therefore needs
        // another read, and that one fails.
        if (++reads == 1) return ::read(fd, buf, std::min<size_t>(n, 4));
        errno = EIO;
        return -1;
    };
    MealFile file(dir / "MEALS.TXT", ops);
    ASSERT_TRUE(file.open_input().ok());
    ASSERT_TRUE(file.read_next().ok());
    EXPECT_EQ(file.line(), pad46("AB"));
    FileStatus failed = file.read_next();
    EXPECT_NE(failed.category(), '0');
    // Category '1' would tell the caller that the file had ended, and the lines after the error
    // would be taken as not there.
    EXPECT_NE(failed.category(), '1');
    EXPECT_EQ(file.line(), std::string(46, ' '));
    EXPECT_EQ(file.failure_reason(), "disk error");
    // Asking again gives the same status, so a caller that repeats the read cannot get past the
    // error to a false end.
    EXPECT_EQ(file.read_next(), failed);
}

// The file holds the lines without trailing spaces, yet line() pads them again. What is read back
// therefore equals the 46-column records from saved_meal_lines(), blank ones included.
TEST(MealFileRead, ASavedMealReadsBackAsItsRecords) {
    ScratchDir dir;
    ASSERT_TRUE(append_meal(dir / "MEALS.TXT", three_items(), 1291, kPiDay).ok);
    MealFile file(dir / "MEALS.TXT");
    ASSERT_TRUE(file.open_input().ok());
    std::vector<std::string> lines;
    while (file.read_next().ok()) lines.push_back(file.line());
    EXPECT_EQ(lines, saved_meal_lines(three_items(), 1291, kPiDay));
}

// Where the next meal begins after a byte: the first line at or after it
// that starts with the marker, found across the blocks the file is read in
// (however far off, the marker cut by a block's end included), never a
// marker inside a line.
TEST(MealFileRead, TheNextMealStartIsTheFirstLineBeginningWithTheMarker) {
    ScratchDir dir;
    // The header is 25 bytes with its CR LF, and "notes\r\n" is 7. From offset 8, just inside the
    // first header, the next start is thus 7 + 25 = 32.
    const std::string header = "**MEAL** 12/20/26 08:00\r\n";
    // `from` is the byte offset at which the search begins. `start` is the expected offset of the
    // next header, or no value when the rest of the file has none.
    const struct {
        const char* what;
        std::string bytes;
        std::uint64_t from;
        std::optional<std::uint64_t> start;
    } cases[] = {
        {"at the first byte", header, 0, 0},
        {"from the first byte, after a line", "notes\r\n" + header, 0, 7},
        {"from where a line starts", "notes\r\n" + header, 7, 7},
        {"from inside the header", "notes\r\n" + header + header, 8, 7 + header.size()},
        {"inside a line is no start", "a **MEAL** 12/20/26\r\n" + header, 0, 21},
        {"past a kilobyte", std::string(1500, 'x') + "\n" + header, 3, 1501},
        {"the marker across a kilobyte's end", std::string(1016, 'x') + "\n" + header, 0, 1017},
        {"the marker across two blocks' ends", std::string(1020 + 8183, 'x') + "\n" + header, 2, 1020 + 8184},
        {"far off", std::string(40000, 'x') + "\n" + header, 100, 40001},
        {"none", std::string(3000, 'x') + "\n**MEAL", 0, std::nullopt},
    };
    // The same path is written anew for each case, and a fresh MealFile opens it, so no position
    // or buffer carries over. The marker at 1017 has its 8 characters on both sides of offset
    // 1024, and the "**MEAL" that ends the last case is too short to count.
    for (const auto& c : cases) {
        write_bytes(dir / "MEALS.TXT", c.bytes);
        MealFile file(dir / "MEALS.TXT");
        ASSERT_TRUE(file.open_input().ok()) << c.what;
        EXPECT_EQ(file.next_meal_start(c.from), c.start) << c.what;
    }
}

TEST(MealFileSave, LinesWrittenWithoutCloseNeverReachTheFile) {
    ScratchDir dir;
    {
        MealFile file(dir / "MEALS.TXT");
        ASSERT_TRUE(file.open_extend().ok());
        // write() puts nothing on the disk by itself; close() does the appending. Dropping the
        // object without close() therefore gives up the lines, and no part of a meal is left
        // behind.
        file.write(format_meal_header(kPiDay));
    }
    EXPECT_EQ(read_bytes(dir / "MEALS.TXT"), "");
}

// The user's data directory may not be there yet (a new account has no
// ~/.local/share): the first save makes every missing directory, for the
// user alone, and one that is there keeps its mode.
TEST(MealFileSave, TheFirstSaveMakesTheMissingDirectoriesForTheUserAlone) {
    ScratchDir dir;
    // The directory gets mode 0750, which differs from the 0700 of newly made ones, so a save that
    // changed the mode of an existing directory would be noticed.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                 std::filesystem::perms::group_exec);
    auto file = dir / "share/nutrilog/MEALS.TXT";
    ASSERT_TRUE(append_meal(file, three_items(), 1291, kPiDay).ok);
    EXPECT_EQ(read_bytes(file).substr(0, 25), "**MEAL** 03/14/91 12:05\r\n");
    for (const char* made : {"share", "share/nutrilog"}) {
        EXPECT_EQ(std::filesystem::status(dir / made).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all)
            << made;
    }
    EXPECT_EQ(std::filesystem::status(dir.path()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                  std::filesystem::perms::group_exec);
    // A file in the way of the directory is a failed save, not a crash.
    write_bytes(dir / "blocked", "");
    EXPECT_FALSE(append_meal(dir / "blocked/nutrilog/MEALS.TXT", three_items(), 1291, kPiDay).ok);
}

TEST(MealFileSaveFailure, ADirectoryInTheFilesPlaceIsReported) {
    ScratchDir dir;
    std::filesystem::create_directory(dir / "MEALS.TXT");
    SaveResult result = append_meal(dir / "MEALS.TXT", three_items(), 1291, kPiDay);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "MEALS.TXT is a directory");
}

TEST(MealFileSaveFailure, AReadOnlyDirectoryIsReported) {
    // Root is not held back by permission bits, so the save would succeed there and the test would
    // say nothing.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
    ScratchDir dir;
    // Read and execute still allow looking into the directory, but no new entry can be made in it.
    // The save thus fails at creating the file.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    SaveResult result = append_meal(dir / "MEALS.TXT", three_items(), 1291, kPiDay);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "permission denied");
    EXPECT_FALSE(std::filesystem::exists(dir / "MEALS.TXT"));
}

// The disk fails while the second meal is written: the file is cut back to
// the first meal alone, a final end mark taken off for the save put back.
TEST(MealFileSaveFailure, AFailedWriteOrSyncLeavesOnlyWholeMeals) {
    // `fail_write` picks the step that fails, the write or the sync. `error` is the errno it sets
    // and `reason` the text the user should get for it.
    struct Case {
        const char* name;
        bool fail_write;
        int error;
        const char* reason;
    };
    for (Case c : {Case{"disk full after a partial write", true, ENOSPC, "disk full"},
                   Case{"sync fails", false, EIO, "disk error"}}) {
        for (std::string end : {"", "\x1A"}) {
            SCOPED_TRACE(std::string(c.name) + (end.empty() ? "" : ", after an end mark"));
            ScratchDir dir;
            auto file = dir / "MEALS.TXT";
            ASSERT_TRUE(append_meal(file, three_items(), 1291, kPiDay).ok);
            write_bytes(file, read_bytes(file) + end);
            // Taken with the end mark still on. The save removes that mark before it appends, so
            // equal bytes afterwards mean that both the cut-back and the putting back of the mark
            // worked.
            std::string before = read_bytes(file);

            FileSystemOps ops;
            int writes = 0;
            if (c.fail_write) {
                // Half the meal, then the disk is full; once the cut-back has
                // freed the space, writes go through again.
                ops.write = [&writes, &c](int fd, const void* buf, size_t n) -> ssize_t {
                    // A short count is no error, so the save has to go on with the remaining
                    // bytes, and that second call meets the full disk. By then half a meal is in
                    // the file and must be removed.
                    if (++writes == 1) return ::write(fd, buf, n / 2);
                    if (writes == 2) {
                        errno = c.error;
                        return -1;
                    }
                    return ::write(fd, buf, n);
                };
            } else {
                // Here all bytes are written and only the sync fails. The meal still counts as not
                // saved, since it may not have reached the disk, and its lines are taken out
                // again.
                ops.fsync = [&c](int) {
                    errno = c.error;
                    return -1;
                };
            }
            // The time is 18:30 instead of 12:05, so anything left of this meal could not be
            // mistaken for the first.
            SaveResult result = append_meal(file, three_items(), 1291, {1991, 3, 14, 18, 30}, ops);
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.reason, c.reason);
            EXPECT_EQ(read_bytes(file), before);
        }
    }
}

TEST(MealFileSaveFailure, AnotherWritersLinesAreNeverCutOff) {
    ScratchDir dir;
    auto file = dir / "MEALS.TXT";
    FileSystemOps ops;
    bool wrote_part = false;
    ops.write = [&](int fd, const void* buf, size_t n) -> ssize_t {
        if (!wrote_part) {
            wrote_part = true;
            ssize_t done = ::write(fd, buf, n / 2);
            // A second save runs while the first is still inside its own write, and its lines land
            // after the half meal. From then on the end of the file no longer belongs to the first
            // save.
            EXPECT_TRUE(append_meal(file, {}, 0, kPiDay).ok);
            return done;
        }
        errno = ENOSPC;
        return -1;
    };
    // The first save fails on its next write. Cutting the file back to its old length now would
    // take the other meal with it, so that meal has to survive.
    EXPECT_FALSE(append_meal(file, three_items(), 1291, kPiDay, ops).ok);
    ScratchDir other_dir;
    ASSERT_TRUE(append_meal(other_dir / "MEALS.TXT", {}, 0, kPiDay).ok);
    std::string others = read_bytes(other_dir / "MEALS.TXT");
    std::string bytes = read_bytes(file);
    // Only the tail of the file is compared. The size is checked first because the subtraction
    // below is unsigned and would wrap round if the file were shorter than the other meal.
    ASSERT_GE(bytes.size(), others.size());
    EXPECT_EQ(bytes.substr(bytes.size() - others.size()), others);
}

TEST(MealFileSave, TwoProcessesSavingAtOnceLeaveOnlyWholeMeals) {
    ScratchDir dir;
    auto file = dir / "MEALS.TXT";
    constexpr int kMealsEach = 200;
    std::vector<MealItem> meal_a = three_items();
    std::vector<MealItem> meal_b = {{name32("BREAD"), 300, 210}, {name32("BUTTER"), 50, 36}};

    auto save_many = [&](const std::vector<MealItem>& meal, long total) {
        for (int i = 0; i < kMealsEach; ++i) {
            // The children report through their exit status, and they leave by _exit so that
            // neither destructors nor the remaining tests run a second time in them.
            if (!append_meal(file, meal, total, kPiDay).ok) _exit(1);
        }
        _exit(0);
    };
    pid_t a = fork();
    ASSERT_GE(a, 0);
    // save_many() does not return, so only the parent reaches the second fork and the checks
    // below.
    if (a == 0) save_many(meal_a, 1291);
    pid_t b = fork();
    ASSERT_GE(b, 0);
    if (b == 0) save_many(meal_b, 246);
    for (pid_t pid : {a, b}) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::vector<std::string> expected_a = saved_meal_lines(meal_a, 1291, kPiDay);
    std::vector<std::string> expected_b = saved_meal_lines(meal_b, 246, kPiDay);
    MealFile meal_file(file);
    ASSERT_TRUE(meal_file.open_input().ok());
    std::vector<std::vector<std::string>> meals;
    while (meal_file.read_next().ok()) {
        // A header opens a new group and the lines after it join that group. A line before the
        // first header would have no group to go to, which the assertion catches before back() is
        // called on an empty vector.
        if (meal_file.line().starts_with(kMealMarker)) meals.emplace_back();
        ASSERT_FALSE(meals.empty());
        meals.back().push_back(meal_file.line());
    }
    int count_a = 0;
    int count_b = 0;
    // Both kinds of meal have the same header, so their items and totals tell them apart. Lines of
    // one inside the other would match neither, and the two counts of 200 show that no save was
    // lost or overwritten.
    for (const auto& meal : meals) {
        if (meal == expected_a) {
            ++count_a;
        } else if (meal == expected_b) {
            ++count_b;
        } else {
            ADD_FAILURE() << "a meal that is not whole, beginning " << meal.front();
        }
    }
    EXPECT_EQ(count_a, kMealsEach);
    EXPECT_EQ(count_b, kMealsEach);
}

// The first write puts half its bytes on the disk, every later one fails
// with `error`.
FileSystemOps half_a_write_then(int error) {
    FileSystemOps ops;
    // The flag and the error are kept inside the lambda, so it goes on working after this function
    // has returned, and each call of the function starts with a first write that still goes
    // through.
    ops.write = [error, wrote_part = false](int fd, const void* buf, size_t n) mutable -> ssize_t {
        if (!wrote_part) {
            wrote_part = true;
            return ::write(fd, buf, n / 2);
        }
        errno = error;
        return -1;
    };
    return ops;
}

// Another process that takes the lock on `file`, appends `bytes` under it,
// keeps the lock for `hold` and ends (which drops the lock). The constructor
// returns once the lock is held and the first `written_at_once` bytes are
// appended, the rest following after half of `hold`.
class ForeignSaver {
public:
    ForeignSaver(const std::filesystem::path& file, std::string bytes, std::chrono::milliseconds hold,
                 std::size_t written_at_once = 0) {
        // The pipe lets the constructor wait for the child. Without it the test could go on before
        // the lock is taken and find nothing to wait for.
        int ready[2];
        if (::pipe(ready) != 0) throw std::runtime_error("pipe");
        // It has to be another process, because POSIX record locks do not conflict between holders
        // within one process.
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
            // Start and length stay zero, and a length of zero means up to the end of the file
            // however far it grows, so bytes appended later are covered too.
            struct flock region{};
            region.l_type = F_WRLCK;
            region.l_whence = SEEK_SET;
            if (fd < 0 || ::fcntl(fd, F_SETLKW, &region) != 0) _exit(1);
            auto append = [fd](std::string_view part) {
                if (::write(fd, part.data(), part.size()) != static_cast<ssize_t>(part.size())) _exit(1);
            };
            append(std::string_view(bytes).substr(0, written_at_once));
            // Sent only after the lock is held and the first part is appended. If the child ends
            // earlier, the pipe closes, the parent's read gives 0 bytes, and the constructor
            // throws.
            if (::write(ready[1], "L", 1) != 1) _exit(1);
            // The hold is split in two so that the rest is appended in the middle of it, with time
            // left before and after for the test to meet the lock.
            std::this_thread::sleep_for(hold / 2);
            append(std::string_view(bytes).substr(written_at_once));
            std::this_thread::sleep_for(hold / 2);
            _exit(0);
        }
        ::close(ready[1]);
        char c;
        ssize_t n = ::read(ready[0], &c, 1);
        ::close(ready[0]);
        if (n != 1) throw std::runtime_error("the other saver did not take the lock");
    }
    ~ForeignSaver() { finish(); }
    // Waits for the child to end and tells whether each of its steps worked. It may be called more
    // than once: pid_ is then 0 and the stored answer is returned, so the destructor does not wait
    // for the child again.
    bool finish() {
        if (pid_ <= 0) return ok_;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        ok_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return ok_;
    }

private:
    pid_t pid_ = 0;
    bool ok_ = false;
};

// The other saver appends its text some 200 ms after taking the lock, and without a line end. The
// CR LF in front of the meal shows that the save looked at the file's last byte after it got the
// lock, not before.
TEST(MealFileLock, ASaveWaitsForAnotherSaverAndFollowsWhatItAppended) {
    ScratchDir dir;
    auto file = dir / "MEALS.TXT";
    ForeignSaver other(file, "OTHER MEAL", std::chrono::milliseconds(400));
    ASSERT_TRUE(append_meal(file, three_items(), 1291, kPiDay).ok);
    ASSERT_TRUE(other.finish());
    ScratchDir alone;
    ASSERT_TRUE(append_meal(alone / "MEALS.TXT", three_items(), 1291, kPiDay).ok);
    EXPECT_EQ(read_bytes(file), "OTHER MEAL\r\n" + read_bytes(alone / "MEALS.TXT"));
}

TEST(MealFileLock, ALockHeldTooLongIsReportedAsInUse) {
    ScratchDir dir;
    auto file = dir / "MEALS.TXT";
    write_bytes(file, "OLD\r\n");
    // Appends nothing and only holds the lock. A save willing to wait the full 3 seconds would get
    // the lock and succeed, so the expected failure also shows that it gives up sooner.
    ForeignSaver other(file, "", std::chrono::milliseconds(3000));
    auto started = std::chrono::steady_clock::now();
    SaveResult result = append_meal(file, three_items(), 1291, kPiDay);
    auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "MEALS.TXT is in use");
    EXPECT_LT(waited, std::chrono::seconds(4));
    // Giving up must leave the file as it was, since no byte may be written without the lock.
    EXPECT_EQ(read_bytes(file), "OLD\r\n");
}

// A reading to the end waits for a save in progress, so the meal half
// written when it began is read whole; a save that holds the file too long
// is reported, nothing read.
TEST(MealFileLock, AScanWaitsForASaveInProgressAndReadsItsMealWhole) {
    ScratchDir dir;
    auto file = dir / "MEALS.TXT";
    ASSERT_TRUE(append_meal(file, three_items(), 1291, kPiDay).ok);
    const std::string meal = read_bytes(file);
    // Half of the second meal is in the file when the constructor returns, and the other half
    // follows after about 200 ms. A scan that did not wait would find the meal cut off.
    ForeignSaver other(file, meal, std::chrono::milliseconds(400), meal.size() / 2);
    MealFile reader(file);
    // The callback does nothing, as the counts in the result are all that is checked. Two meals
    // and no skipped line mean that both were read whole.
    MealScan scan = scan_meal_file(reader, [](const SavedMeal&) {});
    EXPECT_TRUE(scan.read_whole()) << scan.reason;
    EXPECT_EQ(scan.meals, 2);
    EXPECT_EQ(scan.skipped_lines, 0);
    ASSERT_TRUE(other.finish());

    // The same reader is used again, so a scan must start afresh each time. The count of 0 shows
    // that nothing is left over from the two meals found before.
    ForeignSaver stuck(file, "", std::chrono::milliseconds(3000));
    scan = scan_meal_file(reader, [](const SavedMeal&) {});
    EXPECT_FALSE(scan.read_whole());
    EXPECT_EQ(scan.reason, "MEALS.TXT is in use");
    EXPECT_EQ(scan.meals, 0);
}

// The disk fails part-way through this save after another saver appended
// while this one waited for the lock: the cut-back still removes exactly
// this save's bytes.
TEST(MealFileLock, AFailedSaveAfterWaitingIsCutBackToWhatTheOtherSaverLeft) {
    ScratchDir dir;
    auto file = dir / "MEALS.TXT";
    write_bytes(file, "OLD\r\n");
    // The other saver holds the lock when this save opens the file, and
    // appends before it lets go.
    ForeignSaver other(file, "OTHER\r\n", std::chrono::milliseconds(300));
    // The file has 5 bytes at first and 5 + 7 = 12 when the other saver lets go. The cut-back must
    // return to 12, so the length to go back to has to be taken under the lock; going back to 5
    // would delete the other saver's line.
    SaveResult result = append_meal(file, three_items(), 1291, kPiDay, half_a_write_then(ENOSPC));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "disk full");
    ASSERT_TRUE(other.finish());
    EXPECT_EQ(read_bytes(file), "OLD\r\nOTHER\r\n");
}

// The file is opened once: a file renamed away after the open is the one
// looked at and appended to, never the one that took its name.
TEST(MealFileSave, TheFileOpenedIsTheOneLockedLookedAtAndAppendedTo) {
    ScratchDir dir;
    auto file = dir / "MEALS.TXT";
    write_bytes(file, "OLD\r\n");
    MealFile meal_file(file);
    ASSERT_TRUE(meal_file.open_extend().ok());
    // The swap falls between open_extend() and close(), the time in which the name can come to
    // stand for a different file.
    std::filesystem::rename(file, dir / "MEALS.OLD");
    // The old file ends with CR LF and this one does not. The line end that is expected before the
    // header thus proves that the new file's own last byte was looked at.
    write_bytes(file, "NEW WITHOUT LINE END");
    meal_file.write(format_meal_header(kPiDay));
    ASSERT_TRUE(meal_file.close().ok());
    // A file put in the name's place meanwhile (as nutrilog-meals --delete
    // renames its new file into place) is the one the lines go to: that file
    // is opened, locked, looked at (its last line end is missing) and
    // appended to; the old one keeps its bytes.
    EXPECT_EQ(read_bytes(dir / "MEALS.OLD"), "OLD\r\n");
    EXPECT_EQ(read_bytes(file), "NEW WITHOUT LINE END\r\n**MEAL** 03/14/91 12:05\r\n");
}

// A lock that cannot be taken, or a file that cannot be opened for reading
// (mode 0222 when not root), is reported, and nothing is appended blind.
TEST(MealFileSaveFailure, ALockOrAReadThatIsRefusedStopsTheSave) {
    FileSystemOps no_lock;
    // Fails at once with an error other than "held by someone else", so it must be reported as a
    // lock that cannot be taken and not as a file in use.
    no_lock.lock = [](int, int, struct flock*) {
        errno = ENOLCK;
        return -1;
    };
    FileSystemOps write_only;
    write_only.open = [](const char* path, int flags, mode_t mode) {
        // The access mode is a field of several bits and not a single flag, so it is masked out
        // with O_ACCMODE before the comparison. Refusing every mode but write-only acts out a file
        // without read permission even when the tests run as root.
        if ((flags & O_ACCMODE) != O_WRONLY) {
            errno = EACCES;
            return -1;
        }
        return ::open(path, flags, mode);
    };
    struct Case {
        const char* name;
        // A reference, so the operations must outlive the case; both are locals of the test and
        // do.
        const FileSystemOps& ops;
        std::string reason;
    };
    // strerror() is asked for the text instead of spelling it out, since its wording differs
    // between systems.
    for (const Case& c : {Case{"no locks", no_lock, std::string("cannot lock MEALS.TXT: ") + std::strerror(ENOLCK)},
                          Case{"write only", write_only, "permission denied"}}) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        auto file = dir / "MEALS.TXT";
        // There is no line end here, so a save that went on without reading would join its header
        // to this text. The unchanged bytes at the end rule that out.
        write_bytes(file, "OLD");
        SaveResult result = append_meal(file, three_items(), 1291, kPiDay, c.ops);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(read_bytes(file), "OLD");
    }
}

}  // namespace
}  // namespace nutrilog
