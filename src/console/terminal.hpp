// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "console/keys.hpp"
#include "console/screen.hpp"

namespace nutrilog {

struct CursorPos {
    int line = kLines;
    int column = kColumns;
};

// Where the screen model is shown and keys come from: the ncurses terminal for
// the real program, an in-memory one for tests.
class Terminal {
public:
    virtual ~Terminal() = default;

    // Shows the model; the cursor is visible at `cursor` when given, hidden otherwise.
    virtual void present(const Screen& screen, std::optional<CursorPos> cursor) = 0;

    // Waits up to timeout_ms (negative: without limit) for the next key.
    // KeyName::resize says the terminal changed size and fits again.
    virtual std::optional<Key> wait_key(int timeout_ms) = 0;

    virtual void beep() = 0;
};

}  // namespace nutrilog
