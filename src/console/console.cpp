#include "console/console.hpp"

#include "console/program_stop.hpp"

namespace nutrilog {

Key Console::wait_key(std::optional<CursorPos> cursor) {
    while (true) {
        terminal_.present(screen_, cursor);
        if (auto key = terminal_.wait_key(-1)) return *key;
    }
}

void Console::stop_program(int code, std::string message) { throw ProgramStop{code, std::move(message)}; }

}  // namespace nutrilog
