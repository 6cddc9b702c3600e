// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <functional>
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

// The temporary file of a write in progress, which takes the new content
// piece by piece.
class ContentWriter {
public:
    ContentWriter(const FileSystemOps& ops, int fd) : ops_(ops), fd_(fd) {}
    // Writes `bytes` on; false when this write or an earlier one failed (the
    // rest is then not written, and the write reports the failure).
    bool write(std::string_view bytes);
    // The errno of the failed write; 0 while none has failed.
    int error() const { return error_; }

private:
    const FileSystemOps& ops_;
    int fd_;
    int error_ = 0;
};

// The same, for content too large to be held whole: `content` writes it to
// the temporary file in pieces, and the write goes on as above.
std::optional<std::string> write_file_atomically(const std::filesystem::path& target,
                                                 const std::function<void(ContentWriter&)>& content,
                                                 const FileSystemOps& ops = {});

// Why `output` cannot be written when `inputs` are read to make it: it is
// one of them (the same file, by whatever name).
std::optional<std::string> output_is_an_input(const std::filesystem::path& output,
                                              std::span<const std::filesystem::path> inputs);

}  // namespace nutrilog
