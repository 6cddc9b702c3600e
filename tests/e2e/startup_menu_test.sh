#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program at start-up, on the main menu and at its end.
source "$(dirname "$0")/lib.sh"

# No CALORIE.DAT: the error box, readable after the program has gone.
start_app
check "missing database ends with status 1" [ "$(wait_exit)" = 1 ]
check "error box line 1" shows 'SOMETHING WRONG WITH "CALORIE FILES"'
check "error box line 2" shows 'RUN "FIXFILE" TO CORRECT PROBABLE'
check "error box line 3" shows 'INDEX ERROR.'

# A damaged database gives the same box.
head -c 1000 "$BUILD_DIR/CALORIE.DAT" > "$WORK/CALORIE.DAT"
start_app
check "damaged database ends with status 1" [ "$(wait_exit)" = 1 ]
check "damaged database shows the box" shows 'RUN "FIXFILE" TO CORRECT PROBABLE'

# The advice works: fixfile repairs what can be read, and the program starts.
check "fixfile repairs the database" sh -c "cd '$WORK' && '$BUILD_DIR/fixfile' >/dev/null 2>&1"
start_app
check "repaired database opens the menu" wait_for "Hit appropriate action key"
send q
wait_exit >/dev/null

# Garbage gives the box too.
head -c 6080 /dev/urandom > "$WORK/CALORIE.DAT"
start_app
check "garbage database ends with status 1" [ "$(wait_exit)" = 1 ]
check "garbage database shows the box" shows 'INDEX ERROR.'

install_database
start_app
wait_for "Hit appropriate action key"
check "banner" at 2 25 "╓╖╥ ╥ ╥ ─╥─ ╓─╖  ╥  ╥   ╓─╖ ╓──"
check "title" at 5 28 "N U T R I L O G"
check "menu box top" at 12 22 "╔════════════════════════════════════╗"
check "menu C line" at 13 22 "║  C   Calories per food for a meal. ║"
check "menu E line" at 15 22 "║  E   Exercise chart.               ║"
check "menu M line" at 17 22 "║  M   Meal review from prior meals. ║"
check "menu Q line" at 19 22 "║  Q   Quit NUTRILOG                 ║"
check "menu box bottom" at 20 22 "╚════════════════════════════════════╝"
check "action line" at 22 27 "Hit appropriate action key"
check "key letters line" at 23 34 "C E M or Q"
check "blue ground" has_colour 13 44
check "menu box on red" has_colour 13 41
check "key letter in bright yellow" has_colour 13 93 C
before=$(screen)
send x 1 Enter Escape F1 F10 Up Down PPage NPage Home
settle
check "other keys change nothing" [ "$before" = "$(screen)" ]

# Lower-case q quits with the closing screen and status 0.
send q
check "q ends with status 0" [ "$(wait_exit)" = 0 ]
check "closing screen stays" shows "N U T R I L O G"
check "closing tildes" shows "~~~~~~~~~~~~~~~~~~~~~~~~"

# Too small a terminal: a notice, then the menu once it is 80x25.
start_app 80 24
check "small terminal notice" wait_for "needs a terminal of 80 x 25"
resize 80 25
check "menu after resize" wait_for "Hit appropriate action key"
send Q
wait_exit >/dev/null

# SIGTERM restores the terminal and ends with 143.
start_app
wait_for "Hit appropriate action key"
kill -TERM "$(app_pid)"
check "SIGTERM status 143" [ "$(wait_exit)" = 143 ]
tty_state=$(tmux -L "$SOCK" display-message -p -t e2e '#{pane_tty}')
check "terminal sane after SIGTERM" sh -c "stty -a < '$tty_state' | grep -q ' icanon' && stty -a < '$tty_state' | grep -q ' echo '"

finish
