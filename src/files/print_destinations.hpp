#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "files/child_process.hpp"
#include "files/file_system_ops.hpp"
#include "files/printer.hpp"

namespace nutrilog {

// Hands each listing to the system print spooler: `lp` runs with the listing
// on its standard input and prints it on its default destination (which it
// finds from LPDEST, PRINTER or lpoptions). An `lp` that does not answer
// within `time_limit` is killed and the listing reported as not printed.
class SpoolerDestination : public PrintDestination {
public:
    explicit SpoolerDestination(std::chrono::milliseconds time_limit = kChildTimeLimit) : time_limit_(time_limit) {}
    PrintResult deliver(std::string_view listing) override { return send(listing).result; }

    struct Answer {
        PrintResult result;
        bool no_default_destination = false;  // lp has nowhere to print to
    };
    Answer send(std::string_view listing);

private:
    std::chrono::milliseconds time_limit_;
};

// Appends each listing to the file LPT1.PRN in the working directory, whole
// (one write, then fsync; cut back on a failure).
class FileDestination : public PrintDestination {
public:
    static constexpr std::string_view kFileName = "LPT1.PRN";

    explicit FileDestination(const std::filesystem::path& workdir, FileSystemOps ops = {})
        : file_(workdir / kFileName), ops_(std::move(ops)) {}
    PrintResult deliver(std::string_view listing) override;
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    FileSystemOps ops_;
};

// Where NUTRILOG prints: each listing goes to `lp` when it is on PATH, and
// to LPT1.PRN in `workdir` when it is not or when lp says it has no default
// destination. Asking at print time keeps start-up free of spooler queries
// and follows a printer that is set up while the program runs.
class SystemPrintDestination : public PrintDestination {
public:
    explicit SystemPrintDestination(const std::filesystem::path& workdir,
                                    std::chrono::milliseconds time_limit = kChildTimeLimit)
        : spooler_(time_limit), file_(workdir) {}
    PrintResult deliver(std::string_view listing) override;

private:
    SpoolerDestination spooler_;
    FileDestination file_;
};

std::unique_ptr<PrintDestination> choose_print_destination(const std::filesystem::path& workdir);

}  // namespace nutrilog
