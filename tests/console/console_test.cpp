#include "console/console.hpp"

#include <gtest/gtest.h>

#include "console/colour_map.hpp"
#include "console/cp437.hpp"
#include "console/program_stop.hpp"
#include "console/script_terminal.hpp"
#include "support/screen_text.hpp"

namespace nutrilog {
namespace {

using testing::attrs_are;
using testing::text_at;

struct ConsoleTest : ::testing::Test {
    ScriptTerminal term;
    Console con{term};
};

TEST_F(ConsoleTest, ParkWritesOnlyTheLastCellInBlackOnBlack) {
    con.display_at(24, 1, "bottom line", kYellowOnBlue);
    Screen before = con.screen();
    con.park_cursor();
    EXPECT_EQ(con.screen().at(25, 80).attr, 0x00);
    EXPECT_EQ(con.screen().at(25, 80).ch, ' ');
    Screen after = con.screen();
    after.at(25, 80) = before.at(25, 80);
    EXPECT_EQ(after, before);  // nothing scrolled or moved
}

TEST_F(ConsoleTest, FullImageFieldFillsLines1To24AndLeavesLine25) {
    con.display_at(25, 1, "message", kWhiteOnBlack);
    ScreenForm form;
    form.clear().output(1, 1, 1920, kBrightWhiteOnBlue);
    con.show_screen(form, std::string(1920, 'x'));
    EXPECT_TRUE(attrs_are(con.screen(), 24, 1, 80, 0x1F));
    EXPECT_EQ(text_at(con.screen(), 24, 1, 80), std::string(80, 'x'));
    // The clear blanked line 25 and the field did not reach it.
    EXPECT_EQ(text_at(con.screen(), 25, 1, 7), "       ");
    EXPECT_TRUE(attrs_are(con.screen(), 25, 1, 80, 0x07));
}

TEST_F(ConsoleTest, FormPaintsFieldsInEntryOrderWithRelativeLinesAndErase) {
    con.display_at(22, 1, std::string(80, '#'), kWhiteOnBlack);
    con.display_at(23, 1, std::string(80, '#'), kWhiteOnBlack);
    ScreenForm form;
    form.output(20, 5, 3, kYellowOnRed).output_below(1, 10, 4, kYellowOnBlue).output(22, 1, 1, kBrightWhiteOnGreen);
    form.erase(0);
    size_t erase = form.last_index();
    con.show_screen(form, "abcdefgh");
    EXPECT_EQ(text_at(con.screen(), 20, 5, 3), "abc");
    EXPECT_EQ(text_at(con.screen(), 21, 10, 4), "defg");
    EXPECT_EQ(con.screen().at(21, 10).attr, 0x1E);
    EXPECT_EQ(text_at(con.screen(), 22, 1, 3), "h##");  // erase count 0 clears nothing

    form.set_erase_count(erase, 160);
    con.show_screen(form, "abcdefgh");
    // The erase starts at the field's own cell.
    EXPECT_EQ(text_at(con.screen(), 22, 1, 80), std::string(80, ' '));
    EXPECT_EQ(text_at(con.screen(), 23, 1, 80), std::string(80, ' '));
    EXPECT_TRUE(attrs_are(con.screen(), 23, 1, 80, 0x2F));
}

TEST_F(ConsoleTest, DisplayAtLeavesTheRestOfTheLine) {
    con.display_at(5, 1, std::string(80, '-'), kWhiteOnBlack);
    con.display_at(5, 10, "TEXT", kYellowOnRed);
    EXPECT_EQ(text_at(con.screen(), 5, 1, 20), "---------TEXT-------");
    EXPECT_EQ(con.screen().at(5, 14).attr, 0x07);
}

TEST_F(ConsoleTest, WriteAttributesRunsAcrossLineEndsAndKeepsCharacters) {
    ScreenForm form;
    form.clear().output(1, 1, 1920, kBrightWhiteOnBlue);
    con.show_screen(form, std::string(1920, 'z'));
    con.write_attributes(81, 1760, std::string(1760, '\x70'));
    EXPECT_TRUE(attrs_are(con.screen(), 1, 1, 80, 0x1F));
    for (int line = 2; line <= 23; ++line) EXPECT_TRUE(attrs_are(con.screen(), line, 1, 80, 0x70)) << line;
    EXPECT_TRUE(attrs_are(con.screen(), 24, 1, 80, 0x1F));
    EXPECT_EQ(text_at(con.screen(), 12, 1, 80), std::string(80, 'z'));
    // A start position inside the buffer.
    con.write_attributes(screen_offset(1, 1), 2, "\x01\x02\x03", 2);
    EXPECT_EQ(con.screen().at(1, 1).attr, 0x02);
    EXPECT_EQ(con.screen().at(1, 2).attr, 0x03);
}

TEST_F(ConsoleTest, ExtendedKeysCostTwoReadsAndKeyWaitingConsumesNothing) {
    term.push("<Up>a");
    EXPECT_TRUE(con.key_waiting());
    EXPECT_TRUE(con.key_waiting());
    EXPECT_EQ(con.read_key(), 0);
    EXPECT_TRUE(con.key_waiting());
    EXPECT_EQ(con.read_key(), scancode::kUp);
    EXPECT_EQ(con.read_key(), 'a');
    EXPECT_THROW(con.key_waiting(), ScriptExhausted);
}

TEST_F(ConsoleTest, AcceptKeyReportsKeyNumbersAndIgnoresPrintables) {
    struct Case {
        const char* script;
        uint8_t number;
        char type;
    };
    for (Case c : {Case{"<Enter>", 0x30, '0'}, Case{"<Esc>", 0, '1'}, Case{"<F1>", 1, '1'}, Case{"<F10>", 10, '1'},
                   Case{"<PgUp>", 53, '1'}, Case{"<PgDn>", 54, '1'}, Case{"xy<Up><Home><F5>", 5, '1'}}) {
        term.push(c.script);
        KeyStatus s = con.accept_key();
        EXPECT_EQ(s.number, c.number) << c.script;
        EXPECT_EQ(s.type, c.type) << c.script;
        EXPECT_EQ(term.keys_left(), 0u);
    }
    EXPECT_EQ(con.screen().at(25, 80).attr, 0x00);
    EXPECT_EQ(con.screen().at(25, 80).ch, ' ');
}

struct AcceptCase {
    const char* name;
    std::string initial;  // contents of the two fields: 5 + 4 characters
    const char* script;
    std::string result;
    uint8_t number;
    int beeps;
};

TEST_F(ConsoleTest, AcceptScreenEditsFieldsInOrder) {
    const AcceptCase cases[] = {
        {"first key replaces the field", " 1.00abcd", "3<Enter><Enter>", "3    abcd", 0x30, 0},
        {"enter moves on, last enter ends", "     ....", "12<Enter>xy<Enter>", "12   xy  ", 0x30, 0},
        {"moving first keeps the content", " 1.00abcd", "<Right><Right>5<F10>", " 1500abcd", 10, 0},
        {"end then backspace", "12.5 abcd", "<End><BS><BS>7<Esc>", "127  abcd", 0, 0},
        {"delete at the cursor", "12345abcd", "<Home><Del><F1>", "2345 abcd", 1, 0},
        {"function key keeps typed text", "     abcd", "9<PgDn>", "9    abcd", 54, 0},
        {"numeric field refuses letters", "     abcd", "1x2<Tab><F2>", "12   abcd", 2, 2},
        {"full field refuses more", "     abcd", "123456<PgUp>", "12345abcd", 53, 1},
        {"second field takes any printable", "     abcd", "<Enter>Q!<Up><F3>", "     Q!  ", 3, 1},
    };
    for (const auto& c : cases) {
        ScriptTerminal t(c.script);
        Console console(t);
        ScreenForm form;
        form.output(1, 1, 4, kWhiteOnBlack)
            .update(21, 18, 5, kBrightWhiteOnBlack, FieldChars::numeric)
            .update(22, 12, 4, kBrightWhiteOnBlack);
        std::string buffer = "LBL:" + c.initial;
        console.show_screen(form, buffer);
        KeyStatus s = console.accept_screen(form, buffer);
        EXPECT_EQ(buffer, "LBL:" + c.result) << c.name;
        EXPECT_EQ(s.number, c.number) << c.name;
        EXPECT_EQ(t.beeps(), c.beeps) << c.name;
        EXPECT_EQ(text_at(console.screen(), 21, 18, 5), c.result.substr(0, 5)) << c.name;
    }
}

TEST_F(ConsoleTest, SingleFieldEndsOnEnterAndShowsCursorInField) {
    term.push("ab");
    ScreenForm form;
    form.input(21, 23, 32, kBrightWhiteOnRed);
    std::string buffer(32, ' ');
    con.show_screen(form, buffer);
    EXPECT_THROW(con.accept_screen(form, buffer), ScriptExhausted);
    ASSERT_TRUE(term.cursor().has_value());
    EXPECT_EQ(term.cursor()->line, 21);
    EXPECT_EQ(term.cursor()->column, 25);
    term.push("<Enter>");
    buffer.assign(32, ' ');
    EXPECT_EQ(con.accept_screen(form, buffer).number, 0x30);
}

TEST_F(ConsoleTest, PresentNowShowsTheModelWithTheCursorHiddenAndReadsNoKey) {
    term.push("<Enter>");
    con.display_at(25, 21, "working", kBlinkingBrightWhiteOnBlack);
    con.present_now();
    EXPECT_EQ(term.presents(), 1);
    EXPECT_EQ(term.presented(), con.screen());
    EXPECT_FALSE(term.cursor().has_value());
    EXPECT_EQ(term.keys_left(), 1u);
}

TEST_F(ConsoleTest, StopProgramThrowsTheOrderlyStop) {
    try {
        con.stop_program(1, "Run time error number: 153");
        FAIL();
    } catch (const ProgramStop& stop) {
        EXPECT_EQ(stop.code, 1);
        EXPECT_EQ(stop.message, "Run time error number: 153");
    }
}

TEST(KeyScript, ParsesNamedKeysAndRejectsUnknownOnes) {
    auto keys = parse_key_script("<F1>ba<Enter><Lt><PgDn>");
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_EQ(keys[0], extended_key(0x3B));
    EXPECT_EQ(keys[1], ordinary_key('b'));
    EXPECT_EQ(keys[3], ordinary_key(0x0D));
    EXPECT_EQ(keys[4], ordinary_key('<'));
    EXPECT_EQ(keys[5], extended_key(0x51));
    EXPECT_THROW(parse_key_script("<Nope>"), std::invalid_argument);
}

TEST(Cp437, EveryByteIsAPrintableGlyph) {
    EXPECT_EQ(cp437_to_unicode(0xC9), U'╔');
    EXPECT_EQ(cp437_to_unicode(0xCD), U'═');
    EXPECT_EQ(cp437_to_unicode(0xB3), U'│');
    EXPECT_EQ(cp437_to_unicode(0xC4), U'─');
    EXPECT_EQ(cp437_to_unicode(0x1B), U'←');
    EXPECT_EQ(cp437_to_unicode(0x7F), U'⌂');
    EXPECT_EQ(cp437_to_unicode('A'), U'A');
    for (int b = 0; b < 256; ++b) {
        char32_t c = cp437_to_unicode(static_cast<uint8_t>(b));
        EXPECT_TRUE(c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) << b;
    }
    EXPECT_EQ(unicode_to_cp437(U'╔'), std::optional<uint8_t>(0xC9));
    EXPECT_EQ(cp437_to_utf8("\xC9\xCD"), "╔═");
}

TEST(ColourMap, PcColoursMapToCursesColours) {
    // PC: black blue green cyan red magenta brown white
    const int curses[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int pc = 0; pc < 8; ++pc) EXPECT_EQ(pc_to_curses_colour(pc), curses[pc]);

    CursesLook bright = curses_look(0x1F, true);
    EXPECT_EQ(bright.foreground, 15);
    EXPECT_EQ(bright.background, 4);
    EXPECT_FALSE(bright.bold);
    CursesLook eight = curses_look(0x1F, false);
    EXPECT_EQ(eight.foreground, 7);
    EXPECT_TRUE(eight.bold);
    CursesLook yellow = curses_look(0x4E, true);
    EXPECT_EQ(yellow.foreground, 11);
    EXPECT_EQ(yellow.background, 1);
    EXPECT_TRUE(curses_look(0xDF, true).blink);
    EXPECT_EQ(curses_look(0x07, true).pair, 0);
    EXPECT_NE(curses_look(0x00, true).pair, 0);
    // Distinct colour combinations never share a pair.
    for (bool sixteen : {false, true}) {
        std::vector<int> seen(static_cast<size_t>(curses_pairs_needed(sixteen)), -1);
        for (int a = 0; a < 128; ++a) {
            CursesLook l = curses_look(static_cast<uint8_t>(a), sixteen);
            ASSERT_LT(l.pair, curses_pairs_needed(sixteen));
            int combo = l.foreground * 16 + l.background;
            if (seen[static_cast<size_t>(l.pair)] == -1) seen[static_cast<size_t>(l.pair)] = combo;
            EXPECT_EQ(seen[static_cast<size_t>(l.pair)], combo) << a;
        }
    }
}

}  // namespace
}  // namespace nutrilog
