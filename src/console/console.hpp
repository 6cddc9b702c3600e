#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/keys.hpp"
#include "console/screen.hpp"
#include "console/screen_form.hpp"
#include "console/terminal.hpp"

namespace nutrilog {

// The screen and keyboard services every screen of the program uses. Writes
// change the model only; the model is presented once per wait for a key.
class Console {
public:
    explicit Console(Terminal& terminal) : terminal_(terminal) {}

    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }

    // All 2000 cells become blanks, white on black.
    void clear_screen();
    // Writes `text` (code page 437 bytes) from (line, column) on, running on
    // across line ends and stopping after the last cell.
    void display_at(int line, int column, std::string_view text, TextAttr attr);
    void show_screen(const ScreenForm& form, std::string_view buffer);
    // Lets the user edit the form's input and update fields (the form was
    // shown first); `buffer` then holds their text. Returns the ending key.
    KeyStatus accept_screen(const ScreenForm& form, std::string& buffer);
    void beep();
    // A blank in black on black at line 25, column 80; the cursor stays hidden there.
    void park_cursor();
    // The hidden one-character entry at line 25, column 80.
    KeyStatus accept_key();
    // True when a key has been pressed and not yet read. Consumes nothing; when
    // no key is there it lets the terminal wait for one, so a loop on it does
    // not spin.
    bool key_waiting();
    // Waits for a key: ordinary keys give their code, extended keys give 0 and
    // then, on the next call, the scan code.
    uint8_t read_key();
    // Gives `length` cells from screen offset `start_offset` (1-2000) on the
    // attribute bytes of `attrs` from position `start_pos` (counted from 1).
    void write_attributes(int start_offset, int length, std::string_view attrs, int start_pos = 1);
    // Puts the model on the terminal now, cursor hidden: for a message that
    // must be seen while the program works without waiting for a key.
    void present_now();
    // Shows `text` on line 25 (white on black, before the park cell) over
    // whatever the screens put there, until the next key is read: a note such
    // as where a listing went. The screens' own cells do not change. Empty
    // text shows nothing.
    void note_until_key(std::string_view text);
    // Ends the program with `code`; the screen stays as it is.
    [[noreturn]] void stop_program(int code, std::string message = {});

    // The raw loop the list screens use: park the cursor until a key waits,
    // then read it as one event (an extended key costs both reads).
    KeyEvent wait_raw_key();

    // Key number of an event as an accept reports it, when the key ends an accept.
    static std::optional<KeyStatus> ending_status(KeyEvent key);

private:
    void present(std::optional<CursorPos> cursor);
    KeyEvent next_event(std::optional<CursorPos> cursor);

    Terminal& terminal_;
    Screen screen_;
    std::deque<KeyEvent> pending_;
    std::optional<uint8_t> pending_scan_;
    std::string note_;
};

}  // namespace nutrilog
