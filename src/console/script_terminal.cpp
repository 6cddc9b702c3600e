#include "console/script_terminal.hpp"

#include <map>

namespace nutrilog {
namespace {

const std::map<std::string, KeyEvent, std::less<>>& named_keys() {
    static const std::map<std::string, KeyEvent, std::less<>> keys = [] {
        std::map<std::string, KeyEvent, std::less<>> m{
            {"Enter", ordinary_key(keycode::kEnter)},   {"Esc", ordinary_key(keycode::kEsc)},
            {"Tab", ordinary_key(keycode::kTab)},       {"BS", ordinary_key(keycode::kBackspace)},
            {"Space", ordinary_key(' ')},               {"Lt", ordinary_key('<')},
            {"Up", extended_key(scancode::kUp)},        {"Down", extended_key(scancode::kDown)},
            {"Left", extended_key(scancode::kLeft)},    {"Right", extended_key(scancode::kRight)},
            {"PgUp", extended_key(scancode::kPgUp)},    {"PgDn", extended_key(scancode::kPgDn)},
            {"Home", extended_key(scancode::kHome)},    {"End", extended_key(scancode::kEnd)},
            {"Ins", extended_key(scancode::kIns)},      {"Del", extended_key(scancode::kDel)},
            {"F11", extended_key(scancode::kF11)},      {"F12", extended_key(scancode::kF12)},
        };
        for (int n = 1; n <= 10; ++n) m["F" + std::to_string(n)] = extended_key(scancode::function_key(n));
        return m;
    }();
    return keys;
}

}  // namespace

std::vector<KeyEvent> parse_key_script(std::string_view script) {
    std::vector<KeyEvent> out;
    for (size_t i = 0; i < script.size(); ++i) {
        char c = script[i];
        if (c == '<') {
            size_t close = script.find('>', i + 1);
            if (close != std::string_view::npos) {
                auto it = named_keys().find(script.substr(i + 1, close - i - 1));
                if (it != named_keys().end()) {
                    out.push_back(it->second);
                    i = close;
                    continue;
                }
            }
            throw std::invalid_argument("unknown key name in script: " + std::string(script.substr(i)));
        }
        out.push_back(ordinary_key(static_cast<uint8_t>(c)));
    }
    return out;
}

void ScriptTerminal::push(std::string_view script) {
    for (KeyEvent k : parse_key_script(script)) keys_.push_back(k);
}

void ScriptTerminal::present(const Screen& screen, std::optional<CursorPos> cursor) {
    presented_ = screen;
    cursor_ = cursor;
    ++presents_;
}

std::optional<KeyEvent> ScriptTerminal::wait_key(int /*timeout_ms*/) {
    if (keys_.empty()) throw ScriptExhausted();
    KeyEvent k = keys_.front();
    keys_.pop_front();
    return k;
}

}  // namespace nutrilog
