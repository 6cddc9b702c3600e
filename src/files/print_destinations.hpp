#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "files/file_system_ops.hpp"
#include "files/printer.hpp"

namespace nutrilog {

// Hands each listing to the system print spooler: `lp` runs with the listing
// on its standard input and prints it on the default destination.
class SpoolerDestination : public PrintDestination {
public:
    PrintResult deliver(std::string_view listing) override;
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

// True when `lp` is on PATH and `lpstat -d` names a system default destination.
bool spooler_has_default_destination();

// Where NUTRILOG prints: each listing goes to the spooler when it has a
// default destination at that moment, otherwise to LPT1.PRN in `workdir`.
// Asking at print time keeps start-up free of spooler queries and follows a
// printer that is set up while the program runs.
class SystemPrintDestination : public PrintDestination {
public:
    explicit SystemPrintDestination(const std::filesystem::path& workdir) : file_(workdir) {}
    PrintResult deliver(std::string_view listing) override;

private:
    SpoolerDestination spooler_;
    FileDestination file_;
};

std::unique_ptr<PrintDestination> choose_print_destination(const std::filesystem::path& workdir);

}  // namespace nutrilog
