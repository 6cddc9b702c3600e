// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "files/output_result.hpp"

namespace nutrilog {

enum class LineAdvance { one_line, two_lines, new_page };

// Where a listing goes (the system's print spooler, a file). A listing
// arrives as `open_listing`, its bytes in pieces in order, then
// `close_listing`; a listing that broke off is closed with `complete` false
// and nothing of it is printed. After a failing `write_piece` only
// `close_listing` follows.
class PrintDestination {
public:
    virtual ~PrintDestination() = default;
    virtual PrintResult open_listing() = 0;
    virtual PrintResult write_piece(std::string_view piece) = 0;
    virtual PrintResult close_listing(bool complete) = 0;

    // A whole listing at once.
    PrintResult deliver(std::string_view listing);
};

// A destination that takes each listing whole, gathered from its pieces.
class WholeListingDestination : public PrintDestination {
public:
    PrintResult open_listing() override;
    PrintResult write_piece(std::string_view piece) override;
    PrintResult close_listing(bool complete) override;

protected:
    virtual PrintResult receive(std::string_view listing) = 0;

private:
    std::string listing_;
};

// The printer as the listings see it: a line is its advance (LF, LF LF or
// FF), its text up to the last non-space character, then CR. Lines go to the
// destination in pieces of at most kPieceSize bytes, so a listing of any
// length is printed in constant memory; the destination prints it complete
// or not at all.
class Printer {
public:
    static constexpr std::size_t kLineLength = 80;
    static constexpr std::size_t kPieceSize = 64 * 1024;

    explicit Printer(PrintDestination& destination) : destination_(destination) {}
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Starts a new listing.
    void open_output();
    // Adds one line (its first 80 characters). A byte above 0x7F goes out as
    // the UTF-8 of its code page 437 glyph, as the screen shows it; other
    // control characters go out as spaces: only the advances and the CR
    // control the printer.
    void write_line(std::string_view text, LineAdvance advance);
    // Gives the listing up: `close` then reports `why` and nothing of it is
    // printed (the source of its lines failed).
    void break_off(std::string why);
    // Ends the listing. A failure is reported here and leaves the program
    // running.
    PrintResult close();

    bool is_open() const { return open_; }

private:
    void send_piece();

    PrintDestination& destination_;
    std::string piece_;
    PrintResult result_;
    bool open_ = false;
    bool started_ = false;
};

}  // namespace nutrilog
