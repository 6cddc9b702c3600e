#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Waits and hang-ups of the real program under a bare pseudo-terminal.
exec python3 "$(dirname "$0")/pty_checks.py" "${1:?build directory}"
