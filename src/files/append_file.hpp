#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "files/file_system_ops.hpp"
#include "files/output_result.hpp"

namespace nutrilog {

// A file opened for appending, with the length it had when it was opened.
struct AppendTarget {
    int fd = -1;
    off_t start_length = 0;
};

// Opens (creating when missing) `path` for appending. Returns 0, or the errno
// of the failure; `target` is open only on success.
int open_for_append(const FileSystemOps& ops, const std::filesystem::path& path, AppendTarget& target);

// Appends `bytes` as one piece, forces them to the disk and closes the file.
// On a failure the file is cut back to the length it had, so a reader never
// sees part of the piece. Returns 0, or the errno of the failure.
int commit_append(const FileSystemOps& ops, AppendTarget& target, std::string_view bytes);

// Closes `target` without writing.
void abandon_append(const FileSystemOps& ops, AppendTarget& target);

// open_for_append and commit_append together.
OutputResult append_whole(const FileSystemOps& ops, const std::filesystem::path& path, std::string_view bytes);

// A short reason for the user from the errno of a failed operation on `path`.
std::string describe_file_error(int error, const std::filesystem::path& path);

}  // namespace nutrilog
