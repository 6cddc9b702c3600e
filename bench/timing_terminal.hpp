// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <optional>

#include "console/terminal.hpp"

namespace nutrilog::bench {

// A terminal that notes when the first picture is presented and answers
// every look for a key with ESC, so that a screen ends right after it first
// shows.
class TimingTerminal : public Terminal {
public:
    using Clock = std::chrono::steady_clock;

    void present(const Screen&, std::optional<CursorPos>) override {
        if (!first_present_) first_present_ = Clock::now();
    }
    std::optional<Key> wait_key(int) override { return KeyName::esc; }
    void beep() override {}
    std::optional<Clock::time_point> first_present() const { return first_present_; }

private:
    std::optional<Clock::time_point> first_present_;
};

}  // namespace nutrilog::bench
