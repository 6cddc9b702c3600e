#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds a three-item meal by hand in the real program and reads it back.
source "$(dirname "$0")/lib.sh"

install_database
start_app
wait_for "Hit appropriate action key"
send c
wait_for "Y O U R    M E A L"
check "empty meal shows the no-items box" shows "No food items have been"

add_item() {  # name ounces calories
    send F2
    wait_for "Food Name:"
    send -l "$1"; send Enter
    send -l "$2"; send Enter
    send -l "$3"; send F10
    settle
}
add_item "apple" "4" "80"
add_item "milk" "8" "86"
add_item "cheese pizza" "12.5" "1125"
wait_for "CHEESE PIZZA"

# Names from column 14, ounces ending in column 53, calories in column 66.
check "row 1" at 5 14 "APPLE                               4.00           80 ║"
check "row 2" at 6 14 "MILK                                8.00           86 ║"
check "row 3" at 7 14 "CHEESE PIZZA                       12.50        1,125 ║"
check "total" at 18 35 "**TOTAL CALORIE COUNT**    1,291 ║"
check "no-items box gone" not_shows "No food items have been"

# The meal survives a visit to the menu.
send Escape
wait_for "Hit appropriate action key"
send C
check "meal kept after the menu" wait_for "CHEESE PIZZA"
send Escape
wait_for "Hit appropriate action key"
send q
check "quit ends with status 0" [ "$(wait_exit)" = 0 ]

finish
