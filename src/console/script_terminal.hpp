// SPDX-License-Identifier: MIT
#pragma once

#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal.hpp"

namespace nutrilog {

// Thrown when a scripted run asks for a key after the script's last one: a
// scenario test runs the real program up to that point and then inspects it.
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("key script exhausted") {}
};

// Parses a readable key script: plain characters stand for themselves (as
// typed, so a CR is ENTER), and <Enter> <Esc> <Tab> <BS> <F1>..<F12> <Up>
// <Down> <Left> <Right> <PgUp> <PgDn> <Home> <End> <Ins> <Del> <Space> <Lt>
// (a literal '<') name other keys; <Resize> stands for the terminal
// changing size.
std::vector<Key> parse_key_script(std::string_view script);

// An in-memory terminal for tests: keys come from a script, presents and beeps
// are counted. Keys are there at once, each as soon as it is looked for;
// after the last one a wait with a limit finds none, and a wait without a
// limit throws ScriptExhausted.
class ScriptTerminal : public Terminal {
public:
    ScriptTerminal() = default;
    explicit ScriptTerminal(std::string_view script) { push(script); }

    void push(std::string_view script);
    void push(Key key) { keys_.push_back(key); }
    size_t keys_left() const { return keys_.size(); }

    void present(const Screen& screen, std::optional<CursorPos> cursor) override;
    std::optional<Key> wait_key(int timeout_ms) override;
    void beep() override { ++beeps_; }

    int beeps() const { return beeps_; }
    int presents() const { return presents_; }
    const Screen& presented() const { return presented_; }
    std::optional<CursorPos> cursor() const { return cursor_; }

private:
    std::deque<Key> keys_;
    int beeps_ = 0;
    int presents_ = 0;
    Screen presented_;
    std::optional<CursorPos> cursor_;
};

}  // namespace nutrilog
