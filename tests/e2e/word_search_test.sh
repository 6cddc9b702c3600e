#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# F3 finds foods by their words in the real program on the bundled database;
# the chosen food takes a serving size typed as a fraction.
source "$(dirname "$0")/lib.sh"

install_database
start_app
wait_for "Hit appropriate action key"
send c
wait_for "Y O U R    M E A L"
send F1
wait_for "Key Food Name. Then hit ENTER."
send -l "cheddar"
send F3
check "F3 shows the food list" wait_for "MOVEMENT:"
check "in the food list's box" at 2 20 "╔════════"
check "the first rows hold the word" [ "$(screen | sed -n 3,5p | grep -c CHEDDAR)" = 3 ]
check "with its help lines" shows "ENTER=choose item....ESC=quit"
check "the bar on the best match" has_colour 3 47
row=$(screen | sed -n 3p)
first=$(sed 's/[[:space:]]*$//' <<<"${row:21:32}")
check "the best match holds the word" grep -q CHEDDAR <<<"$first"

send Escape
check "ESC goes back to the prompt with the words kept" wait_for "[CHEDDAR "
send F3
wait_for "MOVEMENT:"
send Enter
check "ENTER hands the food to the serving-size dialog" wait_for "You chose $first"
send F1
wait_for "Give new serving size"
send -l "1 1/2"
send Enter
check "a fraction as the serving size" wait_for "Serving Size < 1.50>"
send F10
check "the food is in the meal at 1.50 ounces" wait_for "$first"
check "its ounces" shows "1.50"

send F1
wait_for "Key Food Name. Then hit ENTER."
send -l "qqzz"
send Enter
check "a name no food begins with gets the hint" wait_for 'No food begins with "QQZZ": F3 finds foods holding these words'
send Escape
wait_for "[QQZZ "
send F3
check "no food holds the words" wait_for 'NO FOOD HOLDS "QQZZ"'
send Escape
wait_for "Y O U R    M E A L"
send Escape
wait_for "Hit appropriate action key"
send q
check "quit ends with status 0" [ "$(wait_exit)" = 0 ]

finish
