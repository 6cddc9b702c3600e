#!/usr/bin/env bash
# Waits and hang-ups of the real program under a bare pseudo-terminal.
exec python3 "$(dirname "$0")/pty_checks.py" "${1:?build directory}"
