// SPDX-License-Identifier: MIT
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <functional>

namespace nutrilog {

// The system calls the meal file, the printer file and the food database go
// through. Each member defaults to the POSIX call of the same name; a test
// replaces one to make the disk fail (a replacement sets errno as the real
// call would).
struct FileSystemOps {
    std::function<int(const char*, int, mode_t)> open = [](const char* path, int flags, mode_t mode) {
        return ::open(path, flags, mode);
    };
    std::function<ssize_t(int, void*, size_t)> read = ::read;
    std::function<ssize_t(int, void*, size_t, off_t)> pread = ::pread;
    std::function<ssize_t(int, const void*, size_t)> write = ::write;
    std::function<int(int, struct stat*)> fstat = [](int fd, struct stat* st) { return ::fstat(fd, st); };
    std::function<int(int)> fsync = ::fsync;
    std::function<int(int, off_t)> ftruncate = ::ftruncate;
    std::function<int(int)> close = ::close;
    // fcntl with F_SETLK, F_SETLKW or F_GETLK.
    std::function<int(int, int, struct flock*)> lock = [](int fd, int command, struct flock* region) {
        return ::fcntl(fd, command, region);
    };
};

}  // namespace nutrilog
