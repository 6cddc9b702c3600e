// SPDX-License-Identifier: MIT
#include "console/printer_prompt.hpp"

#include <gtest/gtest.h>

#include "console/script_terminal.hpp"

namespace nutrilog {
namespace {

TEST(PrinterPrompt, EscCancelsAndEveryOtherEndingKeyConfirms) {
    struct Case {
        const char* keys;
        bool confirmed;
    };
    for (Case c : {Case{"<Esc>", false}, Case{"<Enter>", true}, Case{"x<F1>", true}, Case{"<PgDn>", true}}) {
        ScriptTerminal term(c.keys);
        Console console(term);
        EXPECT_EQ(ask_printer_ready(console), c.confirmed) << c.keys;
        EXPECT_EQ(console.screen().text(25, 16, 48), "Hit ENTER when printer is ready or ESC to ignore");
        EXPECT_EQ(console.screen().at(25, 16).attr, 0xDF);
        EXPECT_EQ(term.beeps(), 1);
    }
}

TEST(PrinterPrompt, FailureIsShownUntilAKeyThenCleared) {
    ScriptTerminal term("<Enter>");
    Console console(term);
    report_failure(console, "MEAL NOT SAVED: disk full.");
    EXPECT_EQ(term.presented().text(25, 1, 26), "MEAL NOT SAVED: disk full.");
    EXPECT_EQ(console.screen().text(25, 1, 80), std::string(80, ' '));
    EXPECT_EQ(term.beeps(), 1);
}

}  // namespace
}  // namespace nutrilog
