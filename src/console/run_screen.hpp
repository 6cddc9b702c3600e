// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>

#include "console/console.hpp"
#include "console/keys.hpp"
#include "console/screen.hpp"
#include "console/terminal.hpp"

namespace nutrilog {

// What a screen makes of a key: it stays (waiting for the next key), it
// refuses the key (the bell sounds, nothing else changes), or it is done,
// with a result that run_screen hands back to its caller.
class Outcome {
public:
    enum class Kind { stay, refuse, done };

    static constexpr Outcome stay() { return Outcome(Kind::stay, 0); }
    static constexpr Outcome refuse() { return Outcome(Kind::refuse, 0); }
    static constexpr Outcome done(int result = 0) { return Outcome(Kind::done, result); }

    constexpr Kind kind() const { return kind_; }
    constexpr bool is_done() const { return kind_ == Kind::done; }
    constexpr int result() const { return result_; }

private:
    constexpr Outcome(Kind kind, int result) : kind_(kind), result_(result) {}
    Kind kind_;
    int result_;
};

// A screen: it brings the model up to date with its state, and answers keys.
// draw is called before every wait for a key (and after a resize), so it
// must give the same picture however often it runs.
class Panel {
public:
    virtual ~Panel() = default;
    virtual void draw(Screen& screen) = 0;
    virtual Outcome on_key(Key key) = 0;
    // Where the cursor shows while the panel waits: in the field being
    // edited, or nowhere (it is parked, hidden, at line 25, column 80).
    virtual std::optional<CursorPos> cursor() const { return std::nullopt; }
};

enum class Bell { none, on_entry };

// The one key loop: draws the panel, parks the cursor unless a field is
// being edited, presents, waits for a key and hands it to the panel until
// the panel is done; sounds the bell for a refused key (and on entry when
// asked); draws again after a resize. Returns the panel's result.
int run_screen(Console& console, Panel& panel, Bell bell = Bell::none);

// The same for a panel made of two functions.
int run_screen(Console& console, const std::function<void(Screen&)>& draw, const std::function<Outcome(Key)>& on_key,
               Bell bell = Bell::none);

// Shows what `draw` paints and waits for a key that ends an entry (ENTER,
// ESC, F1 to F10, PgUp, PgDn), ignoring every other key; returns that key.
Key wait_for_ending_key(Console& console, const std::function<void(Screen&)>& draw, Bell bell = Bell::none);

// The blank in black on black at line 25, column 80, where the cursor waits
// hidden.
void park_cursor(Screen& screen);

}  // namespace nutrilog
