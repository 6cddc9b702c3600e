// SPDX-License-Identifier: MIT
#include "console/console.hpp"

#include "console/message_line.hpp"

namespace nutrilog {

Key Console::wait_key(std::optional<CursorPos> cursor) {
    while (true) {
        present(cursor);
        if (auto key = terminal_.wait_key(-1)) {
            // A resize shows the same picture again, note and all.
            if (*key != KeyName::resize) note_.clear();
            return *key;
        }
    }
}

std::optional<Key> Console::key_if_any(std::optional<CursorPos> cursor) {
    present(cursor);
    std::optional<Key> key = terminal_.wait_key(0);
    if (key && *key != KeyName::resize) note_.clear();
    return key;
}

void Console::present(std::optional<CursorPos> cursor) {
    if (note_.empty()) {
        terminal_.present(screen_, cursor);
        return;
    }
    Screen shown = screen_;
    write_message_line(shown, note_, kMessageAttr);
    terminal_.present(shown, cursor);
}

}  // namespace nutrilog
