#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/app.hpp"
#include "console/console.hpp"
#include "console/cp437.hpp"
#include "console/ncurses_terminal.hpp"
#include "console/program_stop.hpp"
#include "files/clock.hpp"
#include "files/print_destinations.hpp"

namespace {

constexpr const char* kUsage =
    "Usage: nutrilog [--help | --version]\n"
    "A full-screen calorie counter. Run it in a terminal of 80 x 25 in the directory\n"
    "that holds CALORIE.DAT; saved meals go to MEALS.TXT there.\n";

// The final screen stays readable in the terminal after curses has gone.
void print_final_screen(const nutrilog::Screen& screen) {
    for (int line = 1; line <= nutrilog::kLines; ++line) {
        std::string text = screen.line_text(line);
        size_t end = text.find_last_not_of(' ');
        if (end == std::string::npos) continue;
        text.erase(end + 1);
        std::cout << nutrilog::cp437_to_utf8(text) << '\n';
    }
    std::cout.flush();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        std::string arg = argv[1];
        if (argc == 2 && (arg == "--help" || arg == "-h")) {
            std::cout << kUsage;
            return 0;
        }
        if (argc == 2 && arg == "--version") {
            std::cout << "nutrilog " << NUTRILOG_VERSION << '\n';
            return 0;
        }
        std::cerr << "nutrilog: unknown argument '" << arg << "'\n" << kUsage;
        return 2;
    }
    if (!nutrilog::stdio_is_terminal()) {
        std::cerr << "nutrilog: standard input and output must be a terminal\n";
        return 2;
    }

    // A write past the file-size limit then fails with EFBIG, and the save or
    // listing is cut back and reported like a full disk, instead of the
    // signal ending the program half-way through a meal.
    std::signal(SIGXFSZ, SIG_IGN);

    std::error_code ec;
    std::filesystem::path workdir = std::filesystem::current_path(ec);
    if (ec) workdir = ".";
    nutrilog::SystemClock clock;
    auto printer = nutrilog::choose_print_destination(workdir);

    int status = 0;
    std::string message;
    nutrilog::NcursesTerminal terminal;
    nutrilog::Console console(terminal);
    try {
        nutrilog::AppServices services{console, workdir, clock, *printer};
        status = nutrilog::run_nutrilog(services);
    } catch (const nutrilog::ProgramStop& stop) {
        status = stop.code;
        message = stop.message;
    }
    terminal.shut_down();
    print_final_screen(console.screen());
    if (!message.empty()) std::cout << '\n' << message << '\n';
    return status;
}
