#pragma once

#include <string>
#include <string_view>

#include "files/output_result.hpp"

namespace nutrilog {

enum class LineAdvance { one_line, two_lines, new_page };

// Where a finished listing goes (the system's print spooler, a file).
class PrintDestination {
public:
    virtual ~PrintDestination() = default;
    virtual PrintResult deliver(std::string_view listing) = 0;
};

// The printer as the listings see it: a line is its advance (LF, LF LF or
// FF), its text up to the last non-space character, then CR. A listing is
// gathered from `open_output` to `close` and handed to the destination whole,
// so a listing is printed complete or not at all.
class Printer {
public:
    static constexpr std::size_t kLineLength = 80;

    explicit Printer(PrintDestination& destination) : destination_(destination) {}

    // Starts a new listing.
    void open_output();
    // Adds one line (its first 80 characters). Control characters in the
    // text go out as spaces: only the advances and the CR control the printer.
    void write_line(std::string_view text, LineAdvance advance);
    // Hands the listing to the destination. A failure is reported here and
    // leaves the program running.
    PrintResult close();

    bool is_open() const { return open_; }

private:
    PrintDestination& destination_;
    std::string listing_;
    bool open_ = false;
};

}  // namespace nutrilog
