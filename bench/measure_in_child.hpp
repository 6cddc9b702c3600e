// SPDX-License-Identifier: MIT
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <type_traits>

namespace nutrilog::bench {

// Runs `measure` in a child process of its own and gives back the figures it
// returned, so that each measurement has a peak memory of its own.
template <typename Measure>
auto in_child_process(Measure measure) -> decltype(measure()) {
    using Figures = decltype(measure());
    static_assert(std::is_trivially_copyable_v<Figures>);
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(fds[0]);
        int status = 0;
        try {
            Figures f = measure();
            if (write(fds[1], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) status = 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            status = 1;
        }
        _exit(status);
    }
    close(fds[1]);
    Figures f{};
    ssize_t got = read(fds[0], &f, sizeof f);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got != static_cast<ssize_t>(sizeof f) || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the measuring process failed");
    return f;
}

}  // namespace nutrilog::bench
