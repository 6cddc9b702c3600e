#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nutrilog {

struct ChildRun {
    // 0 when the program ran; otherwise the errno of starting it.
    int start_error = 0;
    // The exit status, or -1 when a signal ended the child.
    int exit_status = -1;
    std::string output;
    std::string errors;
};

// Runs `argv[0]`, found on PATH, without a shell: `input` on its standard
// input, its standard output and error kept. The child runs in the C locale
// so that what it says can be read here; the call waits for it to end.
ChildRun run_child(const std::vector<std::string>& argv, std::string_view input);

// The same with the child's standard input read from `input_fd`, a seekable
// file read from its start (a listing written there piece by piece).
ChildRun run_child_with_input(const std::vector<std::string>& argv, int input_fd);

// An anonymous file in memory for such an input, or -1 with errno set.
int child_input_file();

// Whether an executable file named `name` stands in a directory of PATH.
bool found_on_path(std::string_view name);

}  // namespace nutrilog
