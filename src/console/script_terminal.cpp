// SPDX-License-Identifier: MIT
#include "console/script_terminal.hpp"

#include <map>

namespace nutrilog {
namespace {

const std::map<std::string, Key, std::less<>>& named_keys() {
    static const std::map<std::string, Key, std::less<>> keys = [] {
        std::map<std::string, Key, std::less<>> m{
            {"Enter", KeyName::enter},      {"Esc", KeyName::esc},         {"Tab", KeyName::tab},
            {"BS", KeyName::backspace},     {"Space", Key::character(' ')}, {"Lt", Key::character('<')},
            {"Up", KeyName::up},            {"Down", KeyName::down},       {"Left", KeyName::left},
            {"Right", KeyName::right},      {"PgUp", KeyName::page_up},    {"PgDn", KeyName::page_down},
            {"Home", KeyName::home},        {"End", KeyName::end},         {"Ins", KeyName::insert},
            {"Del", KeyName::del},          {"Resize", KeyName::resize},
        };
        for (int n = 1; n <= 12; ++n) m["F" + std::to_string(n)] = Key::function(n);
        return m;
    }();
    return keys;
}

}  // namespace

std::vector<Key> parse_key_script(std::string_view script) {
    std::vector<Key> out;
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
        out.push_back(Key::typed(static_cast<uint8_t>(c)));
    }
    return out;
}

void ScriptTerminal::push(std::string_view script) {
    for (Key k : parse_key_script(script)) keys_.push_back(k);
}

void ScriptTerminal::present(const Screen& screen, std::optional<CursorPos> cursor) {
    presented_ = screen;
    cursor_ = cursor;
    ++presents_;
}

std::optional<Key> ScriptTerminal::wait_key(int timeout_ms) {
    // A wait with a limit finds no key once the script is over: the program
    // goes on with its work until it waits without one.
    if (keys_.empty() && timeout_ms >= 0) return std::nullopt;
    if (keys_.empty()) throw ScriptExhausted();
    Key k = keys_.front();
    keys_.pop_front();
    return k;
}

}  // namespace nutrilog
