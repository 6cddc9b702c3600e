#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# D on the main menu: the daily totals of MEALS.TXT in the real terminal,
# their paging, and the way back to the menu.
source "$(dirname "$0")/lib.sh"

install_database

# No MEALS.TXT: the meal review's message over the menu.
start_app
wait_for "Hit appropriate action key"
send d
check "no meal file says so" wait_for "THERE IS NO EXISTING MEALS.TXT FILE."
check "and waits for a key over the menu" shows "Hit appropriate action key"
send Enter
send q
wait_exit >/dev/null

# Twenty days of November, one meal each of 100 calories a day more, and a
# line that is not a meal line.
for day in $(seq 1 20); do
    printf '**MEAL** 11/%02d/26 12:00\r\n' "$day"
    printf '%-32s   %5s  %4d\r\n' SOUP 8.00 $((day * 100))
    printf '\r\n%-42s%4d\r\n' "..........TOTAL CALORIES" $((day * 100))
    printf '~~~~~~~~~~%26s~~~~~~~~~~\r\n\r\n' ''
done > "$WORK/MEALS.TXT"
echo "a note" >> "$WORK/MEALS.TXT"

start_app
wait_for "Hit appropriate action key"
send D
check "D shows the daily totals" wait_for "DAILY CALORIE TOTALS OF THE SAVED MEALS"
check "the latest fourteen days first" at 6 5 "2026-11-07 SAT      1      1       700"
check "the last day at the bottom" at 19 5 "2026-11-20 FRI      1      1      2000"
check "the longest day fills the bar" at 19 45 "$(printf '█%.0s' $(seq 32))"
check "the page line" at 20 5 "Days 7 to 20 of 20 with meals"
check "the skipped line is counted" shows "1 line of MEALS.TXT is not part of a saved meal."
check "the box is red" has_colour 6 41
check "the days are yellow" has_colour 6 93 2026-11-07
check "the ground is blue" has_colour 23 44
send PPage
check "PgUp shows the earlier days" wait_for "Days 1 to 14 of 20"
check "from the first day" at 6 5 "2026-11-01 SUN"
send NPage
check "PgDn the later ones again" wait_for "Days 7 to 20 of 20"
send Escape
check "ESC goes back to the menu" wait_for "Hit appropriate action key"
check "the menu is as it was" at 23 34 "C E M or Q"
send q
check "q ends with status 0" [ "$(wait_exit)" = 0 ]

# Twenty years of days in date order, too long to read before the screen
# shows, and at the very start a day saved under a clock set wrong: the
# latest days first, the rest read while the keys are live, then the days
# of the whole file with the later day last on the latest page.
python3 - "$WORK/MEALS.TXT" <<'PY'
import datetime, sys
def meal(day, calories):
    return ("**MEAL** %s 12:00\r\n%-32s    8.00  %4d\r\n\r\n%-42s%4d\r\n~~~~~~~~~~%26s~~~~~~~~~~\r\n\r\n"
            % (day.strftime("%m/%d/%y"), "SOUP", calories, "..........TOTAL CALORIES", calories, ""))
text = [meal(datetime.date(2031, 3, 1), 999)]
day = datetime.date(2007, 1, 1)
while day <= datetime.date(2026, 12, 24):
    text += [meal(day, 100)] * 3
    day += datetime.timedelta(days=1)
open(sys.argv[1], "w", newline="").write("".join(text))
PY
start_app
wait_for "Hit appropriate action key"
send D
check "the latest days show first" wait_for "2026-12-24 THU      3      3       300"
check "the whole file's days once it is read" wait_for "Days 7286 to 7299 of 7299 with meals"
check "line 25 is blank once the file is read" line_is 25 ""
check "the day from the start comes last" at 19 5 "2031-03-01 SAT      1      1       999"
send Escape
check "ESC goes back to the menu" wait_for "Hit appropriate action key"
send q
check "q ends with status 0" [ "$(wait_exit)" = 0 ]

finish
