#pragma once

#include <string>

namespace nutrilog {

// Thrown to end the program in an orderly way: main catches it, restores the
// terminal, prints `message` (when not empty) on a new line and exits with `code`.
struct ProgramStop {
    int code = 0;
    std::string message;
};

}  // namespace nutrilog
