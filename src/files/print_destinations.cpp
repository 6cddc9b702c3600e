#include "files/print_destinations.hpp"

#include <cctype>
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

// The destination in lp's "request id is office-12 (1 file(s))", or nothing.
std::string destination_of_request(std::string_view said) {
    constexpr std::string_view kRequest = "request id is ";
    std::size_t at = said.find(kRequest);
    if (at == std::string_view::npos) return {};
    std::string_view id = said.substr(at + kRequest.size());
    id = id.substr(0, id.find_first_of(" \t\r\n"));
    std::size_t dash = id.find_last_of('-');
    if (dash == std::string_view::npos || dash == 0 ||
        id.find_first_not_of("0123456789", dash + 1) != std::string_view::npos)
        return {};
    return first_line(id.substr(0, dash));
}

bool says_no_default_destination(std::string_view said) {
    std::string lower(said);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("no default destination") != std::string::npos ||
           lower.find("no default printer") != std::string::npos;
}

}  // namespace

SpoolerDestination::Answer SpoolerDestination::send(std::string_view listing) {
    ChildRun run = run_child({"lp"}, listing, time_limit_);
    if (run.start_error == ENOENT) return {PrintResult::failure("print spooler lp not found")};
    if (run.start_error != 0)
        return {PrintResult::failure(std::string("cannot run lp: ") + std::strerror(run.start_error))};
    if (run.timed_out) return {PrintResult::failure("print spooler did not answer")};
    if (run.stopped) return {PrintResult::failure("printing stopped")};
    if (run.exit_status == 0) {
        PrintResult sent = PrintResult::success();
        std::string destination = destination_of_request(run.output);
        sent.where = destination.empty() ? "SENT TO PRINTER" : "SENT TO PRINTER " + destination;
        return {sent};
    }
    if (says_no_default_destination(run.errors) || says_no_default_destination(run.output))
        return {PrintResult::failure("no default destination"), true};
    std::string said = first_line(run.errors);
    if (!said.empty()) return {PrintResult::failure(said)};
    if (run.exit_status < 0) return {PrintResult::failure("print spooler lp was stopped")};
    return {PrintResult::failure("print spooler lp failed (status " + std::to_string(run.exit_status) + ")")};
}

PrintResult FileDestination::deliver(std::string_view listing) { return append_whole(ops_, file_, listing); }

PrintResult SystemPrintDestination::deliver(std::string_view listing) {
    if (found_on_path("lp")) {
        SpoolerDestination::Answer answer = spooler_.send(listing);
        if (!answer.no_default_destination) return answer.result;
    }
    PrintResult written = file_.deliver(listing);
    if (written.ok) written.where = "WRITTEN TO " + std::string(FileDestination::kFileName);
    return written;
}

std::unique_ptr<PrintDestination> choose_print_destination(const std::filesystem::path& workdir) {
    return std::make_unique<SystemPrintDestination>(workdir);
}

}  // namespace nutrilog
