#include "files/print_destinations.hpp"

#include <cerrno>
#include <cstring>
#include <vector>

#include "console/text.hpp"
#include "files/append_file.hpp"
#include "files/child_process.hpp"

namespace nutrilog {

namespace {

constexpr std::size_t kReasonLength = 60;

// The first line of what the spooler said, without control characters and
// short enough for the message line.
std::string first_line(std::string_view text) {
    std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return {};
    text.remove_prefix(start);
    text = text.substr(0, text.find_first_of("\r\n"));
    std::string line(text.substr(0, std::min(text.size(), kReasonLength)));
    for (char& c : line)
        if (is_control(c)) c = ' ';
    return line;
}

}  // namespace

PrintResult SpoolerDestination::deliver(std::string_view listing) {
    ChildRun run = run_child({"lp"}, listing);
    if (run.start_error == ENOENT) return PrintResult::failure("print spooler lp not found");
    if (run.start_error != 0) return PrintResult::failure(std::string("cannot run lp: ") + std::strerror(run.start_error));
    if (run.exit_status == 0) return PrintResult::success();
    std::string said = first_line(run.errors);
    if (!said.empty()) return PrintResult::failure(said);
    if (run.exit_status < 0) return PrintResult::failure("print spooler lp was stopped");
    return PrintResult::failure("print spooler lp failed (status " + std::to_string(run.exit_status) + ")");
}

PrintResult FileDestination::deliver(std::string_view listing) { return append_whole(ops_, file_, listing); }

bool spooler_has_default_destination() {
    if (!found_on_path("lp") || !found_on_path("lpstat")) return false;
    ChildRun run = run_child({"lpstat", "-d"}, {});
    const std::string& said = run.output;
    return run.start_error == 0 && said.find("system default destination:") != std::string::npos &&
           said.find("no system default destination") == std::string::npos;
}

PrintResult SystemPrintDestination::deliver(std::string_view listing) {
    if (spooler_has_default_destination()) return spooler_.deliver(listing);
    return file_.deliver(listing);
}

std::unique_ptr<PrintDestination> choose_print_destination(const std::filesystem::path& workdir) {
    return std::make_unique<SystemPrintDestination>(workdir);
}

}  // namespace nutrilog
