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

// The spooler when `lp` is on PATH and `lpstat -d` names a system default
// destination; otherwise the file in `workdir`.
std::unique_ptr<PrintDestination> choose_print_destination(const std::filesystem::path& workdir);

}  // namespace nutrilog
