// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace nutrilog {

struct ChildRun {
    // 0 when the program ran; otherwise the errno of starting it.
    int start_error = 0;
    // The exit status, or -1 when a signal ended the child.
    int exit_status = -1;
    // The child was killed: it ran past the time limit, or a stop signal came.
    bool timed_out = false;
    bool stopped = false;
    std::string output;
    std::string errors;
};

// How long a child such as `lp` may take before it is killed.
inline constexpr std::chrono::milliseconds kChildTimeLimit{10000};

// Runs `argv[0]`, found on PATH, without a shell: `input` on its standard
// input, its standard output and error kept. The child runs in the C locale
// so that what it says can be read here, in a session of its own with no
// controlling terminal (keys typed meanwhile stay NUTRILOG's, and it cannot
// write over the screen), with every signal at its default. The call waits
// for it to end, at most `time_limit`; a child still running then, or when a
// stop signal arrives, is killed with everything it started.
ChildRun run_child(const std::vector<std::string>& argv, std::string_view input,
                   std::chrono::milliseconds time_limit = kChildTimeLimit);

// The same with the child's standard input read from `input_fd`, a seekable
// file read from its start (a listing written there piece by piece).
ChildRun run_child_with_input(const std::vector<std::string>& argv, int input_fd,
                              std::chrono::milliseconds time_limit = kChildTimeLimit);

// An anonymous file for such an input, or -1 with errno set.
int child_input_file();

// Whether an executable file named `name` stands in a directory of PATH.
bool found_on_path(std::string_view name);

}  // namespace nutrilog
