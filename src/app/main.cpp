// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "app/run_end.hpp"
#include "base/command_line.hpp"
#include "console/console.hpp"
#include "base/cp437.hpp"
#include "console/ncurses_terminal.hpp"
#include "base/signals.hpp"
#include "base/clock.hpp"
#include "files/database_places.hpp"
#include "files/logging_time.hpp"
#include "files/settings.hpp"
#include "files/print_destinations.hpp"

namespace {

constexpr std::string_view kProgram = "nutrilog";

enum Option { kHelp, kVersion, kDate, kTime, kGoal, kNoResize };
constexpr nutrilog::OptionSpec kOptions[] = {{kHelp, "help", 'h'},
                                             {kVersion, "version"},
                                             {kDate, "date", '\0', 1},
                                             {kTime, "time", '\0', 1},
                                             {kGoal, "goal", '\0', 1},
                                             {kNoResize, "no-resize"}};

// The help, naming the places this very program looks in.
std::string usage(const std::vector<std::filesystem::path>& database_dirs, const std::filesystem::path& meal_file) {
    std::string dirs;
    for (const std::filesystem::path& dir : database_dirs) dirs += "  " + dir.string() + "\n";
    return "Usage: nutrilog [--date YYYY-MM-DD] [--time HH:MM] [--goal N] [--no-resize]\n"
           "       nutrilog -h | --help | --version\n"
           "A full-screen calorie counter for a terminal of 80 x 25.\n"
           "\n"
           "      --date YYYY-MM-DD  save this run's meals with that date (a missed day)\n"
           "      --time HH:MM       save them with that time of day\n"
           "      --goal N           a daily goal of N calories for this run (else the goal\n"
           "                         of $XDG_CONFIG_HOME/nutrilog/config, if any)\n"
           "      --no-resize        do not ask a smaller xterm to become 80 x 25\n"
           "  -h, --help             show this help\n"
           "      --version          show the version\n"
           "\n"
           "The food database is the first CALORIE.DAT of these directories:\n" +
           dirs +
           "Saved meals go to MEALS.TXT, and listings that no print spooler takes to\n"
           "LPT1.PRN beside it: in the current directory when it holds a CALORIE.DAT or\n"
           "a MEALS.TXT of its own, else in $XDG_DATA_HOME/nutrilog; here that is\n"
           "  " +
           meal_file.string() + "\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::error_code ec;
    std::filesystem::path workdir = std::filesystem::current_path(ec);
    if (ec) workdir = ".";
    const nutrilog::DataEnvironment env = nutrilog::process_data_environment();
    const std::filesystem::path meal_file = nutrilog::meal_file_place(workdir, env);
    std::vector<std::filesystem::path> database_dirs = nutrilog::food_database_dirs(
        workdir, env,
        nutrilog::installed_data_dirs(nutrilog::running_executable(), NUTRILOG_DATA_FROM_BIN, NUTRILOG_DATA_DIR));

    std::vector<std::string_view> args(argv + 1, argv + argc);
    nutrilog::CommandLine line = nutrilog::parse_command_line(args, kOptions);
    if (!line.error.empty()) return nutrilog::report_usage_error(std::cerr, kProgram, line.error);
    nutrilog::LoggingRequest logging;
    nutrilog::TerminalOptions terminal_options;
    const nutrilog::GivenOption* goal_option = nullptr;
    for (const nutrilog::GivenOption& option : line.options) {
        if (option.id == kNoResize) terminal_options.ask_resize = false;
        if (option.id == kGoal) goal_option = &option;
        if (option.id == kDate) logging.date = std::string(option.values.front());
        if (option.id == kTime) logging.time = std::string(option.values.front());
        if (option.id == kHelp) return nutrilog::write_info(std::cout, std::cerr, kProgram, usage(database_dirs, meal_file));
        if (option.id == kVersion)
            return nutrilog::write_info(std::cout, std::cerr, kProgram, std::string("nutrilog ") + NUTRILOG_VERSION + "\n");
    }
    if (!line.operands.empty())
        return nutrilog::report_usage_error(std::cerr, kProgram,
                                            "extra operand '" + std::string(line.operands.front()) + "'");
    std::optional<long> goal;
    if (goal_option != nullptr) {
        goal = nutrilog::parse_goal(goal_option->values.front());
        if (!goal)
            return nutrilog::report_usage_error(std::cerr, kProgram,
                                                goal_option->spelling + ": '" +
                                                    std::string(goal_option->values.front()) +
                                                    "' is not a whole number of calories from 1 to " +
                                                    std::to_string(nutrilog::kMostGoal));
    }
    nutrilog::SystemClock clock;
    if (logging.date || logging.time) {
        const nutrilog::LoggingTime when = nutrilog::logging_time(clock.now(), logging.date, logging.time);
        if (!when.ok()) {
            std::cerr << kProgram << ": " << when.error << '\n';
            return 2;
        }
    }
    // The settings file's problems are said once, before the screen opens.
    const nutrilog::Settings settings = nutrilog::read_settings(nutrilog::settings_file_place(env));
    for (const std::string& problem : settings.problems) std::cerr << kProgram << ": " << problem << '\n';
    if (!goal) goal = settings.goal;
    if (!nutrilog::stdio_is_terminal()) {
        std::cerr << "nutrilog: standard input and output must be a terminal\n";
        return 2;
    }
    if (auto problem = nutrilog::unusable_terminal()) {
        std::cerr << "nutrilog: " << *problem << '\n';
        return 2;
    }

    // A write past the file-size limit then fails with EFBIG, and one to a
    // pipe or FIFO nobody reads any more with EPIPE: the save or listing is
    // cut back and reported like a full disk, instead of the signal ending
    // the program half-way through a meal.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);

    auto printer = nutrilog::choose_print_destination(nutrilog::print_file_place(workdir, env));

    nutrilog::NcursesTerminal terminal(terminal_options);
    nutrilog::Console console(terminal);
    nutrilog::AppServices services{console, workdir, meal_file, clock, *printer,
                                   database_dirs};
    services.logging = logging;
    services.goal = goal;
    nutrilog::RunEnd end = nutrilog::run_to_end([&] { return nutrilog::run_nutrilog(services); });
    terminal.shut_down();
    // The final screen stays readable in the terminal after curses has gone.
    std::cout << nutrilog::final_screen_text(console.screen());
    if (!end.message.empty()) std::cout << '\n' << end.message << '\n';
    std::cout.flush();
    if (!services.start_error.empty()) std::cerr << "nutrilog: " << services.start_error << '\n';
    if (!end.error.empty()) std::cerr << "nutrilog: " << end.error << '\n';
    if (end.signal != 0) nutrilog::raise_with_default_action(end.signal);
    return end.status;
}
