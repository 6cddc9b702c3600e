#pragma once

#include <filesystem>

namespace nutrilog {

class Console;
class Clock;
class PrintDestination;

// What the program runs with; main makes the real ones, tests their own.
struct AppServices {
    Console& console;
    std::filesystem::path workdir;  // where CALORIE.DAT and MEALS.TXT are
    const Clock& clock;
    PrintDestination& printer;
};

// The whole program from start-up to Q. Returns the exit status; a fatal stop
// leaves by ProgramStop.
int run_nutrilog(AppServices& services);

}  // namespace nutrilog
