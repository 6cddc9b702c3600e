// SPDX-License-Identifier: MIT
#include "support/food_list_screen.hpp"

#include "support/screen_text.hpp"

namespace nutrilog::testing {

namespace {
constexpr int kFirstRowLine = 3;
constexpr int kRows = 16;
}  // namespace

std::vector<std::string> list_rows(const Screen& s) {
    std::vector<std::string> rows;
    for (int k = 1; k <= kRows; ++k) {
        std::string name = text_at(s, kFirstRowLine - 1 + k, 22, 32);
        name.erase(name.find_last_not_of(' ') + 1);
        rows.push_back(name);
    }
    return rows;
}

int list_bar_row(const Screen& s) {
    int bar = 0;
    for (int k = 1; k <= kRows; ++k) {
        const int line = kFirstRowLine - 1 + k;
        if (attrs_are(s, line, 22, 59, 0x70)) {
            if (bar != 0) return 0;
            bar = k;
        } else if (!attrs_are(s, line, 22, 53, 0x1F) || !attrs_are(s, line, 55, 59, 0x1E)) {
            return 0;
        }
    }
    return bar;
}

}  // namespace nutrilog::testing
