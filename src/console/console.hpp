// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/keys.hpp"
#include "console/screen.hpp"
#include "console/terminal.hpp"

namespace nutrilog {

// The screen model and the terminal it is shown on. Screens paint the model
// (screen()); run_screen presents it once per wait for a key, so one wait
// is one refresh and nothing flickers.
class Console {
public:
    explicit Console(Terminal& terminal) : terminal_(terminal) {}

    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }

    void beep() { terminal_.beep(); }
    // Puts the model on the terminal now, cursor hidden: for a message that
    // must be seen while the program works without waiting for a key.
    void present_now() { present(std::nullopt); }
    // Presents the model, the cursor at `cursor` or hidden, and waits for the
    // next key. run_screen is the one caller.
    Key wait_key(std::optional<CursorPos> cursor);
    // The same without waiting: the key typed meanwhile, or none.
    std::optional<Key> key_if_any(std::optional<CursorPos> cursor);

private:
    // The note of note_until_key (message_line.hpp): shown over the model
    // until the next key is read.
    friend void note_until_key(Console& console, std::string_view text);
    void present(std::optional<CursorPos> cursor);

    Terminal& terminal_;
    Screen screen_;
    std::string note_;
};

}  // namespace nutrilog
