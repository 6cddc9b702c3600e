#include "files/print_destinations.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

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
    for (char& c : line) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = ' ';
    }
    return line;
}

}  // namespace

SpoolerDestination::~SpoolerDestination() {
    if (spool_fd_ >= 0) ::close(spool_fd_);
}

PrintResult SpoolerDestination::open_listing() {
    if (spool_fd_ >= 0) ::close(spool_fd_);
    spool_fd_ = child_input_file();
    if (spool_fd_ < 0) return PrintResult::failure(std::string("cannot spool the listing: ") + std::strerror(errno));
    return PrintResult::success();
}

PrintResult SpoolerDestination::write_piece(std::string_view piece) {
    while (!piece.empty()) {
        ssize_t n = ::write(spool_fd_, piece.data(), piece.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return PrintResult::failure(std::string("cannot spool the listing: ") + std::strerror(errno));
        piece.remove_prefix(static_cast<std::size_t>(n));
    }
    return PrintResult::success();
}

PrintResult SpoolerDestination::close_listing(bool complete) {
    if (spool_fd_ < 0) return PrintResult::failure("printer not open");
    int fd = spool_fd_;
    spool_fd_ = -1;
    if (!complete) {
        ::close(fd);
        return PrintResult::success();
    }
    ChildRun run = run_child_with_input({"lp"}, fd);
    ::close(fd);
    if (run.start_error == ENOENT) return PrintResult::failure("print spooler lp not found");
    if (run.start_error != 0) return PrintResult::failure(std::string("cannot run lp: ") + std::strerror(run.start_error));
    if (run.exit_status == 0) return PrintResult::success();
    std::string said = first_line(run.errors);
    if (!said.empty()) return PrintResult::failure(said);
    if (run.exit_status < 0) return PrintResult::failure("print spooler lp was stopped");
    return PrintResult::failure("print spooler lp failed (status " + std::to_string(run.exit_status) + ")");
}

FileDestination::~FileDestination() { abandon_append(ops_, target_); }

PrintResult FileDestination::open_listing() {
    abandon_append(ops_, target_);
    int error = open_for_append(ops_, file_, target_);
    if (error != 0) return PrintResult::failure(describe_file_error(error, file_));
    return PrintResult::success();
}

PrintResult FileDestination::write_piece(std::string_view piece) {
    int error = append_piece(ops_, target_, piece);
    if (error != 0) return PrintResult::failure(describe_file_error(error, file_));
    return PrintResult::success();
}

PrintResult FileDestination::close_listing(bool complete) {
    if (target_.fd < 0) return PrintResult::failure("printer not open");
    if (!complete) {
        abandon_append(ops_, target_);
        return PrintResult::success();
    }
    int error = finish_append(ops_, target_);
    if (error != 0) return PrintResult::failure(describe_file_error(error, file_));
    return PrintResult::success();
}

bool spooler_has_default_destination() {
    if (!found_on_path("lp") || !found_on_path("lpstat")) return false;
    ChildRun run = run_child({"lpstat", "-d"}, {});
    const std::string& said = run.output;
    return run.start_error == 0 && said.find("system default destination:") != std::string::npos &&
           said.find("no system default destination") == std::string::npos;
}

PrintResult SystemPrintDestination::open_listing() {
    current_ = spooler_has_default_destination() ? static_cast<PrintDestination*>(&spooler_) : &file_;
    return current_->open_listing();
}

PrintResult SystemPrintDestination::write_piece(std::string_view piece) {
    if (current_ == nullptr) return PrintResult::failure("printer not open");
    return current_->write_piece(piece);
}

PrintResult SystemPrintDestination::close_listing(bool complete) {
    if (current_ == nullptr) return PrintResult::failure("printer not open");
    PrintDestination* destination = current_;
    current_ = nullptr;
    return destination->close_listing(complete);
}

std::unique_ptr<PrintDestination> choose_print_destination(const std::filesystem::path& workdir) {
    return std::make_unique<SystemPrintDestination>(workdir);
}

}  // namespace nutrilog
