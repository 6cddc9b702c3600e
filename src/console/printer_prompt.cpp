#include "console/printer_prompt.hpp"

#include <string>

namespace nutrilog {

bool ask_printer_ready(Console& console) {
    console.beep();
    console.display_at(25, 16, "Hit ENTER when printer is ready or ESC to ignore", kBlinkingBrightWhiteOnMagenta);
    return console.accept_key().number != keynum::kEsc;
}

void clear_message_line(Console& console) { console.display_at(25, 1, std::string(80, ' '), kWhiteOnBlack); }

void report_failure(Console& console, std::string_view text) {
    std::string line = fit(std::string(text) + "  Hit ENTER.", 79);
    console.beep();
    console.display_at(25, 1, line, kBrightWhiteOnRed);
    console.accept_key();
    clear_message_line(console);
}

}  // namespace nutrilog
