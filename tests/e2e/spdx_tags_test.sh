#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source file carries the project's SPDX licence tag in its first three
# lines: `// SPDX-License-Identifier: MIT` in C++, `# ...` in scripts, CMake
# and the Makefile, `.\" ...` in manual pages (after a #! line where there is one).
SRC=$(cd "$(dirname "$0")/../.." && pwd)
if ! git -C "$SRC" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "not a git checkout: nothing to check"
    exit 0
fi
missing=$(
    cd "$SRC" &&
    git ls-files --cached --others --exclude-standard -- \
        '*.cpp' '*.hpp' '*.sh' '*.py' '*.cmake' '*.1' '*.in' '*CMakeLists.txt' Makefile .ci/run |
    while read -r f; do
        [ -f "$f" ] || continue
        head -n 3 "$f" | grep -q 'SPDX-License-Identifier: MIT' || echo "$f"
    done
)
if [ -n "$missing" ]; then
    echo "FAIL: these files have no 'SPDX-License-Identifier: MIT' line in their first three lines:"
    echo "$missing" | sed 's/^/  /'
    exit 1
fi
echo "ok: every source file has an SPDX tag"
