#include "files/printer.hpp"

#include <algorithm>

#include "console/text.hpp"

namespace nutrilog {

void Printer::open_output() {
    listing_.clear();
    open_ = true;
}

void Printer::write_line(std::string_view text, LineAdvance advance) {
    if (!open_) return;
    switch (advance) {
        case LineAdvance::one_line:
            listing_ += '\n';
            break;
        case LineAdvance::two_lines:
            listing_ += "\n\n";
            break;
        case LineAdvance::new_page:
            listing_ += '\f';
            break;
    }
    std::string line(text.substr(0, std::min(text.size(), kLineLength)));
    for (char& c : line)
        if (is_control(c)) c = ' ';
    line.erase(line.find_last_not_of(' ') + 1);
    listing_ += line;
    listing_ += '\r';
}

PrintResult Printer::close() {
    if (!open_) return PrintResult::failure("printer not open");
    open_ = false;
    std::string listing = std::move(listing_);
    listing_.clear();
    if (listing.empty()) return PrintResult::success();
    return destination_.deliver(listing);
}

}  // namespace nutrilog
