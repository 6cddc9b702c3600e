#pragma once

#include <optional>

#include "console/terminal.hpp"

namespace nutrilog {

// The real console: the one place that talks to curses. Shows the model with
// code page 437 glyphs and PC colours, writing only the cells that changed
// since the last present; decodes keys; asks for 80x25 when
// the terminal is smaller; turns SIGINT, SIGTERM and SIGHUP into an orderly
// stop (status 128 + signal) and restores the terminal on a crash.
class NcursesTerminal : public Terminal {
public:
    NcursesTerminal();
    ~NcursesTerminal() override;
    NcursesTerminal(const NcursesTerminal&) = delete;
    NcursesTerminal& operator=(const NcursesTerminal&) = delete;

    void present(const Screen& screen, std::optional<CursorPos> cursor) override;
    std::optional<Key> wait_key(int timeout_ms) override;
    void beep() override;

    // Ends curses (the destructor does it too); idempotent.
    void shut_down();

private:
    void draw_cell(int line, int column, const Cell& cell);
    void check_size();
    void redraw();

    Screen model_;
    Screen shown_;
    bool have_model_ = false;
    bool shown_valid_ = false;
    std::optional<CursorPos> cursor_;
    bool sixteen_colours_ = false;
    bool too_small_ = false;
    bool active_ = false;
};

// The key for what wget_wch gave: `status` is its return value (OK or
// KEY_CODE_YES) and `ch` the character or key code. Function keys, arrows and
// the editing keys become named keys, and a typed character the code page 437
// byte that shows it. Nothing for keys the program has no use for and
// characters code page 437 lacks.
std::optional<Key> decode_curses_key(int status, unsigned int ch);

// True when standard input and output are both terminals.
bool stdio_is_terminal();

}  // namespace nutrilog
