// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "files/file_system_ops.hpp"

namespace nutrilog {

// Writes `bytes` to `target` so that it holds either its old content or all
// of the new: a temporary file in the target's directory, fsync, rename,
// then a sync of the directory (a failure of which is reported: the new
// content may not survive a crash). A target that is a symbolic link is
// written through to the file it names; one that exists and is not a
// regular file (a device, a FIFO, a directory) is refused. A new file is
// created with mode 0666 less the umask; a replaced one keeps its mode. A
// stop signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT) while the temporary file
// exists removes it before the program ends. Returns the error, or nothing
// on success.
// `ops` are the calls the file and the directory are written and synced with.
std::optional<std::string> write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                                                 const FileSystemOps& ops = {});

// Why `output` cannot be written when `inputs` are read to make it: it is
// one of them (the same file, by whatever name).
std::optional<std::string> output_is_an_input(const std::filesystem::path& output,
                                              std::span<const std::filesystem::path> inputs);

}  // namespace nutrilog
