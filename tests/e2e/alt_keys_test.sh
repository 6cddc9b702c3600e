#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Alt+1 .. Alt+0 stand for F1 .. F10 (terminals keep F1 and F10 for
# themselves); an ESC that comes together with another key is not ESC.
source "$(dirname "$0")/lib.sh"
install_database
start_app
wait_for "Hit appropriate action key"
send c
wait_for "Y O U R    M E A L"

send M-2
check "Alt+2 opens manual entry as F2" wait_for "Food Name:"
send -l "tea"; send Enter
send -l "8"; send Enter
send -l "2"; send M-0
check "Alt+0 ends the entry as F10" wait_for "TEA"
send M-1
check "Alt+1 asks for a food name as F1" wait_for "Key Food Name. Then hit ENTER."
send Escape
check "ESC alone still leaves the prompt" wait_for "Y O U R    M E A L"

for key in M-x M-c M-q; do
    send "$key"
    settle
    check "$key at the meal screen is not ESC" shows "Y O U R    M E A L"
done
send Escape
check "ESC alone leaves the meal screen" wait_for "Hit appropriate action key"
send M-q
settle
check "Alt+Q at the menu does not quit" [ "$(cat "$WORK/status" 2>/dev/null)" = "" ]
send q
check "Q quits" [ "$(wait_exit)" = 0 ]

finish
