// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

namespace nutrilog {

struct WholeFile {
    std::string bytes;
    std::string error;    // empty on success, else the system's reason
    bool opened = false;  // false: missing, not a regular file, or not permitted
};

// Reads a regular file whole, with plain reads (no buffering layer).
WholeFile read_whole_file(const std::filesystem::path& path);

}  // namespace nutrilog
