#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Under a file-size limit, a save or a printed listing that would pass it is
# refused and reported; the file keeps only what it had, and the program runs on.
source "$(dirname "$0")/lib.sh"

install_database
head -c 1000 /dev/zero | tr '\0' 'x' >"$WORK/MEALS.TXT"
head -c 1000 /dev/zero | tr '\0' 'y' >"$WORK/LPT1.PRN"
# No spooler on PATH: the listing goes to LPT1.PRN.
mkdir "$WORK/bin"
for tool in cat tr head; do ln -s "$(command -v $tool)" "$WORK/bin/$tool"; done
APP_ENV="PATH='$WORK/bin'"
LAUNCH="$(command -v prlimit) --fsize=1040"
start_app
wait_for "Hit appropriate action key"
send c
wait_for "Y O U R    M E A L"
send F2
wait_for "Food Name:"
send -l "apple"; send Enter
send -l "4"; send Enter
send -l "80"; send F10
wait_for "APPLE"

send F6
wait_for "Hit S to save meal"
send s
check "the save is reported" wait_for "MEAL NOT SAVED: file too large"
check "MEALS.TXT keeps its old bytes" [ "$(wc -c <"$WORK/MEALS.TXT")" = 1000 ]
send Enter
wait_for "Y O U R    M E A L"

send F6
wait_for "Hit P to print"
send p
wait_for "Hit ENTER when printer is ready"
send Enter
check "the listing is reported" wait_for "MEAL NOT PRINTED: file too large"
check "LPT1.PRN keeps its old bytes" [ "$(wc -c <"$WORK/LPT1.PRN")" = 1000 ]
send Enter
wait_for "Y O U R    M E A L"

send Escape
wait_for "Hit appropriate action key"
send q
check "the program ends normally" [ "$(wait_exit)" = 0 ]

finish
