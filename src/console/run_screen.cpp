// SPDX-License-Identifier: MIT
#include "console/run_screen.hpp"

namespace nutrilog {

void park_cursor(Screen& screen) { screen.display_at(kLines, kColumns, " ", kBlackOnBlack); }

std::optional<Key> next_screen_key(Console& console, const std::function<void(Screen&)>& draw,
                                   const std::function<std::optional<CursorPos>()>& cursor, bool wait) {
    draw(console.screen());
    const std::optional<CursorPos> at = cursor();
    if (!at) park_cursor(console.screen());
    const std::optional<Key> key = wait ? std::optional<Key>(console.wait_key(at)) : console.key_if_any(at);
    if (key == KeyName::resize) return std::nullopt;
    return key;
}

Key wait_for_ending_key(Console& console, const std::function<void(Screen&)>& draw, Bell bell) {
    return run_screen(
        console, draw,
        [](Key key) { return ends_entry(key) ? OutcomeOf<Key>::done(key) : OutcomeOf<Key>::stay(); },
        bell);
}

}  // namespace nutrilog
