#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program with stand-in print spoolers on PATH: lp runs in a session
# of its own, a hanging lp neither freezes the program nor swallows a stop,
# and line 25 says where a listing went.
source "$(dirname "$0")/lib.sh"
install_database
LAUNCHER="python3 $(cd "$(dirname "$0")" && pwd)/launch.py"
mkdir -p "$WORK/bin"
APP_ENV="PATH=$WORK/bin:$PATH"
# What a hanging lp waits on: a copy of sleep under a name of this run's own,
# so that other runs of this test on the machine do not count.
HELPER="$WORK/bin/lp-helper"
cp "$(command -v sleep)" "$HELPER"

stand_in_lp() {  # BODY: the script after the listing has been read to $WORK/spooled
    printf '#!/bin/sh\ncat > "%s/spooled"\n%s\n' "$WORK" "$1" > "$WORK/bin/lp"
    chmod +x "$WORK/bin/lp"
    rm -f "$WORK/spooled" "$WORK/LPT1.PRN" "$WORK/lp-got-int"
}

# helper_gone: no lp-helper of this run is left (a killed process may take a
# moment to go, so this waits up to 3 s).
helper_gone() {
    local i
    for i in $(seq 30); do
        pgrep -f "^$HELPER" >/dev/null || return 0
        sleep 0.1
    done
    return 1
}

print_meal() {
    wait_for "Hit appropriate action key"
    send c
    wait_for "Y O U R    M E A L"
    send F6
    wait_for "Hit P to print the meal now"
    send p
    wait_for "Hit ENTER when printer is ready"
    send Enter
}

# An inherited ignored SIGCHLD would make lp impossible to wait for.
stand_in_lp "echo 'request id is office-7 (1 file(s))'"
LAUNCH="$LAUNCHER --ignore CHLD --" start_app
print_meal
check "line 25 names the printer" wait_for "SENT TO PRINTER office"
check "the listing went to lp" grep -q "TOTAL CALORIES" "$WORK/spooled"
check "and not to LPT1.PRN" [ ! -e "$WORK/LPT1.PRN" ]
send Down
settle
check "the note goes at the next key" not_shows "SENT TO PRINTER"
send Escape
wait_for "Hit appropriate action key"
send q
wait_exit >/dev/null

stand_in_lp "echo 'lp: Error - no default destination available.' >&2; exit 1"
start_app
print_meal
check "without a default destination line 25 says LPT1.PRN" wait_for "WRITTEN TO LPT1.PRN"
check "and the listing is there" grep -q "TOTAL CALORIES" "$WORK/LPT1.PRN"
send Escape
wait_for "Hit appropriate action key"
send q
wait_exit >/dev/null

# A hanging lp: Ctrl-C reaches NUTRILOG, not lp, and stops it at once; lp
# and what it started are ended with it.
# The shell of the pane dies of the Ctrl-C too, so the launcher reports.
stand_in_lp "trap 'touch $WORK/lp-got-int' INT; $HELPER 60 & wait; $HELPER 60 & wait"
LAUNCH="$LAUNCHER --report $WORK/ended --" start_app
print_meal
settle 0.5
send C-c
for i in $(seq 100); do [ -s "$WORK/ended" ] && break; sleep 0.1; done
check "Ctrl-C while lp hangs stops the program" [ "$(cat "$WORK/ended" 2>/dev/null)" = "signal 2" ]
check "Ctrl-C does not reach lp" [ ! -e "$WORK/lp-got-int" ]
check "lp is ended with the program" helper_gone

stand_in_lp "$HELPER 60"
start_app
print_meal
settle 0.5
kill -TERM "$(app_pid)"
check "SIGTERM while lp hangs stops the program" [ "$(wait_exit)" = 143 ]
check "and ends lp" helper_gone

# Left alone, a hanging lp is given 10 s.
stand_in_lp "$HELPER 60"
start_app
print_meal
check "a silent lp is given up" sh -c "for i in \$(seq 150); do tmux -L '$SOCK' capture-pane -p -t e2e | grep -q 'MEAL NOT PRINTED: print spooler did not answer' && exit 0; sleep 0.1; done; exit 1"
check "lp is killed after its time" helper_gone
send Enter
wait_for "Y O U R    M E A L"
send Escape
wait_for "Hit appropriate action key"
send q
check "the program goes on after it" [ "$(wait_exit)" = 0 ]

finish
