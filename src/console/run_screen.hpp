// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "console/console.hpp"
#include "console/keys.hpp"
#include "console/screen.hpp"
#include "console/terminal.hpp"

namespace nutrilog {

// The result of a screen that gives none back.
struct NoResult {
    friend constexpr bool operator==(NoResult, NoResult) = default;
};

enum class OutcomeKind { stay, refuse, done };

// What a screen makes of a key: it stays (waiting for the next key), it
// refuses the key (the bell sounds, nothing else changes), or it is done,
// with a result of the screen's own type that run_screen hands back to its
// caller.
template <typename Result>
class OutcomeOf {
public:
    using ResultType = Result;

    static constexpr OutcomeOf stay() { return OutcomeOf(OutcomeKind::stay, Result{}); }
    static constexpr OutcomeOf refuse() { return OutcomeOf(OutcomeKind::refuse, Result{}); }
    static constexpr OutcomeOf done(Result result = Result{}) { return OutcomeOf(OutcomeKind::done, std::move(result)); }

    // A stay or a refusal reads the same to every screen, so that one of a
    // part such as a form passes through a screen with a result of its own.
    // Callers pass on only outcomes that are not done.
    template <typename Other>
        requires(!std::is_same_v<Other, Result>)
    constexpr OutcomeOf(const OutcomeOf<Other>& other) : kind_(other.kind()), result_{} {}  // NOLINT: passes through

    constexpr OutcomeKind kind() const { return kind_; }
    constexpr bool is_done() const { return kind_ == OutcomeKind::done; }
    constexpr const Result& result() const { return result_; }

private:
    constexpr OutcomeOf(OutcomeKind kind, Result result) : kind_(kind), result_(std::move(result)) {}
    OutcomeKind kind_;
    Result result_;
};

using Outcome = OutcomeOf<NoResult>;

// A screen: it brings the model up to date with its state, and answers keys.
// draw is called before every wait for a key (and after a resize), so it
// must give the same picture however often it runs.
template <typename Result>
class PanelOf {
public:
    using Outcome = OutcomeOf<Result>;

    virtual ~PanelOf() = default;
    virtual void draw(Screen& screen) = 0;
    virtual Outcome on_key(Key key) = 0;
    // Where the cursor shows while the panel waits: in the field being
    // edited, or nowhere (it is parked, hidden, at line 25, column 80).
    virtual std::optional<CursorPos> cursor() const { return std::nullopt; }
    // Work a panel does between keys (reading the rest of a long file):
    // while `working` says there is some, the key loop looks for a key
    // without waiting and, when none is there, runs one `work` step, which
    // must be short (a few milliseconds) so that keys and stop signals are
    // answered at once; then it draws again. Once there is none left, the
    // loop waits for keys without waking.
    virtual bool working() const { return false; }
    virtual void work() {}
};

using Panel = PanelOf<NoResult>;

enum class Bell { none, on_entry };

// The blank in black on black at line 25, column 80, where the cursor waits
// hidden.
void park_cursor(Screen& screen);

// One turn of the key loop: draws, parks the cursor unless a field is being
// edited, presents and waits for a key; nothing after a resize, and with
// `wait` false nothing when no key is there yet.
std::optional<Key> next_screen_key(Console& console, const std::function<void(Screen&)>& draw,
                                   const std::function<std::optional<CursorPos>()>& cursor, bool wait = true);

// The one key loop: draws the panel, parks the cursor unless a field is
// being edited, presents, waits for a key and hands it to the panel until
// the panel is done; sounds the bell for a refused key (and on entry when
// asked); draws again after a resize. Returns the panel's result.
template <typename Result>
Result run_screen(Console& console, PanelOf<Result>& panel, Bell bell = Bell::none) {
    if (bell == Bell::on_entry) console.beep();
    while (true) {
        const bool working = panel.working();
        const std::optional<Key> key = next_screen_key(
            console, [&](Screen& s) { panel.draw(s); }, [&] { return panel.cursor(); }, !working);
        if (!key) {
            if (working) panel.work();
            continue;
        }
        const OutcomeOf<Result> outcome = panel.on_key(*key);
        if (outcome.is_done()) return outcome.result();
        if (outcome.kind() == OutcomeKind::refuse) console.beep();
    }
}

// The same for a panel made of two functions; `on_key` gives an OutcomeOf
// the result's type.
template <typename OnKey>
auto run_screen(Console& console, const std::function<void(Screen&)>& draw, OnKey on_key, Bell bell = Bell::none) {
    using Result = typename std::invoke_result_t<OnKey&, Key>::ResultType;
    struct FunctionPanel : PanelOf<Result> {
        FunctionPanel(const std::function<void(Screen&)>& draw, OnKey& on_key) : draw_(draw), on_key_(on_key) {}
        void draw(Screen& screen) override { draw_(screen); }
        OutcomeOf<Result> on_key(Key key) override { return on_key_(key); }
        const std::function<void(Screen&)>& draw_;
        OnKey& on_key_;
    } panel(draw, on_key);
    return run_screen<Result>(console, panel, bell);
}

// Shows what `draw` paints and waits for a key that ends an entry (ENTER,
// ESC, F1 to F10, PgUp, PgDn), ignoring every other key; returns that key.
Key wait_for_ending_key(Console& console, const std::function<void(Screen&)>& draw, Bell bell = Bell::none);

}  // namespace nutrilog
