#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "files/append_file.hpp"
#include "files/file_system_ops.hpp"
#include "files/printer.hpp"

namespace nutrilog {

// Hands each listing to the system print spooler: the pieces are gathered in
// a temporary file, and once the listing is complete `lp` runs with that file
// on its standard input and prints it on the default destination. A listing
// that broke off never reaches lp.
class SpoolerDestination : public PrintDestination {
public:
    ~SpoolerDestination() override;
    PrintResult open_listing() override;
    PrintResult write_piece(std::string_view piece) override;
    PrintResult close_listing(bool complete) override;

private:
    int spool_fd_ = -1;
};

// Appends each listing to the file LPT1.PRN in the working directory. On a
// regular file the listing is forced to the disk and cut back when it fails
// or breaks off, so the file holds whole listings only; LPT1.PRN may also be
// a printer device or /dev/null, which take the bytes as they come.
class FileDestination : public PrintDestination {
public:
    static constexpr std::string_view kFileName = "LPT1.PRN";

    explicit FileDestination(const std::filesystem::path& workdir, FileSystemOps ops = {})
        : file_(workdir / kFileName), ops_(std::move(ops)) {}
    ~FileDestination() override;
    PrintResult open_listing() override;
    PrintResult write_piece(std::string_view piece) override;
    PrintResult close_listing(bool complete) override;
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    FileSystemOps ops_;
    AppendTarget target_;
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
    PrintResult open_listing() override;
    PrintResult write_piece(std::string_view piece) override;
    PrintResult close_listing(bool complete) override;

private:
    SpoolerDestination spooler_;
    FileDestination file_;
    PrintDestination* current_ = nullptr;
};

std::unique_ptr<PrintDestination> choose_print_destination(const std::filesystem::path& workdir);

}  // namespace nutrilog
