// SPDX-License-Identifier: MIT
#include "console/run_screen.hpp"

namespace nutrilog {
namespace {

class FunctionPanel : public Panel {
public:
    FunctionPanel(const std::function<void(Screen&)>& draw, const std::function<Outcome(Key)>& on_key)
        : draw_(draw), on_key_(on_key) {}
    void draw(Screen& screen) override { draw_(screen); }
    Outcome on_key(Key key) override { return on_key_(key); }

private:
    const std::function<void(Screen&)>& draw_;
    const std::function<Outcome(Key)>& on_key_;
};

}  // namespace

void park_cursor(Screen& screen) { screen.display_at(kLines, kColumns, " ", kBlackOnBlack); }

int run_screen(Console& console, Panel& panel, Bell bell) {
    if (bell == Bell::on_entry) console.beep();
    while (true) {
        panel.draw(console.screen());
        const std::optional<CursorPos> cursor = panel.cursor();
        if (!cursor) park_cursor(console.screen());
        const Key key = console.wait_key(cursor);
        if (key == KeyName::resize) continue;
        const Outcome outcome = panel.on_key(key);
        if (outcome.is_done()) return outcome.result();
        if (outcome.kind() == Outcome::Kind::refuse) console.beep();
    }
}

int run_screen(Console& console, const std::function<void(Screen&)>& draw, const std::function<Outcome(Key)>& on_key,
               Bell bell) {
    FunctionPanel panel(draw, on_key);
    return run_screen(console, panel, bell);
}

Key wait_for_ending_key(Console& console, const std::function<void(Screen&)>& draw, Bell bell) {
    Key ending;
    run_screen(
        console, draw,
        [&](Key key) {
            if (!ends_entry(key)) return Outcome::stay();
            ending = key;
            return Outcome::done();
        },
        bell);
    return ending;
}

}  // namespace nutrilog
