#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two slices of bread by their household measure, and 150 g of it, in the
# real program on the bundled database.
source "$(dirname "$0")/lib.sh"

# From the meal screen, the serving-size dialog for BREAD.
choose_bread() {
    send F1
    settle
    send -l "bread"; send Enter
    wait_for "BREAD"
    send Enter
    wait_for "You chose BREAD"
}

install_database
start_app
wait_for "Hit appropriate action key"
send c
wait_for "Y O U R    M E A L"
choose_bread
send F3
check "F3 lists the measures, a slice first" wait_for "1 SLICE = 0.99 OZ"
check "and the crumbs" shows "1 CUP, CRUMBS = 1.59 OZ"
check "the list is in the dialog's colours" has_colour 7 "41"
send Enter
check "ENTER asks how many" wait_for "How many?"
send -l "2"; send Enter
check "the serving is two slices" wait_for "Serving Size < 1.98>"
check "with their calories" shows "Calories.....<  149>"
check "line 25 says what the measure meant" at 25 1 "2 SLICE = 1.98 OZ"
send F10
check "the meal holds two slices" wait_for "BREAD                               1.98          149"

# The same food by weight: 150 g is 5.29 ounces.
choose_bread
send F1
wait_for "Give new serving size"
send -l "150 g"; send Enter
check "grams become ounces" wait_for "Serving Size < 5.29>"
check "line 25 says what the grams meant" at 25 1 "150 G = 5.29 OZ"
send Escape
settle
send Escape
wait_for "Hit appropriate action key"
send q
check "quit ends with status 0" [ "$(wait_exit)" = 0 ]
finish
