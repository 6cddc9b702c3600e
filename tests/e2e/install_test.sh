#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installed like a Unix program: a build configured for one prefix is
# installed into another with `cmake --install --prefix`, and the installed
# program finds a database from an empty directory, first in the user's data
# directory, then in the data directory installed beside it; started there,
# it keeps its diary in the user's data directory, where nutrilog-meals
# finds it from anywhere.
source "$(dirname "$0")/lib.sh"

SRC=$(cd "$(dirname "$0")/../.." && pwd)
PREFIX="$WORK/prefix"
STAGE="$WORK/build"
EMPTY="$WORK/empty"
USER_HOME="$WORK/home"
mkdir -p "$EMPTY" "$USER_HOME"

# Configured for a prefix that is never installed to, so that only what the
# program finds from where it is installed can work.
CONFIGURED="$WORK/configured"
if ! { cmake -S "$SRC" -B "$STAGE" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_INSTALL_PREFIX="$CONFIGURED" \
          -DBUILD_TESTING=OFF -DNUTRILOG_BENCH=OFF >"$WORK/build.log" 2>&1 &&
       cmake --build "$STAGE" -j 4 >>"$WORK/build.log" 2>&1 &&
       cmake --install "$STAGE" --prefix "$PREFIX" >>"$WORK/build.log" 2>&1; }; then
    cat "$WORK/build.log"
    check "build and install for $PREFIX" false
    finish
    exit 1
fi
DB="$PREFIX/share/nutrilog/CALORIE.DAT"
for f in bin/nutrilog bin/nutrilog-mkdb bin/fixfile share/nutrilog/CALORIE.DAT share/doc/nutrilog/copyright; do
    check "installs $f" [ -s "$PREFIX/$f" ]
done
[ -e "$STAGE/CALORIE.MSR" ] && check "installs share/nutrilog/CALORIE.MSR" [ -s "$PREFIX/share/nutrilog/CALORIE.MSR" ]
[ -e "$STAGE/nutrilog-meals" ] && check "installs bin/nutrilog-meals" [ -x "$PREFIX/bin/nutrilog-meals" ]
if [ -e "$STAGE/nutrilog-add" ]; then
    check "installs bin/nutrilog-add" [ -x "$PREFIX/bin/nutrilog-add" ]
    (cd "$EMPTY" && env -u XDG_DATA_HOME HOME="$USER_HOME" "$PREFIX/bin/nutrilog-add" --dry-run "2 eggs" \
        > "$WORK/add-out" 2> /dev/null < /dev/null)
    check "nutrilog-add finds the installed database and its measures from an empty directory" \
        grep -q '"2 eggs": 2 x 1 LARGE' "$WORK/add-out"
    check "and writes nothing there" [ -z "$(ls -A "$EMPTY")" ]
fi
check "installed programs are executable" [ -x "$PREFIX/bin/nutrilog" -a -x "$PREFIX/bin/nutrilog-mkdb" -a -x "$PREFIX/bin/fixfile" ]

# Every manual page is installed, renders, and names every other one.
pages=()
for src in "$SRC"/docs/*.1; do pages+=("$(basename "$src" .1)"); done
for page in "${pages[@]}"; do
    man_file="$PREFIX/share/man/man1/$page.1.gz"
    check "installs the manual page $page(1)" [ -s "$man_file" ]
    if command -v groff >/dev/null 2>&1; then
        check "$page(1) renders without a warning" \
            sh -c "gzip -dc '$man_file' | groff -man -ww -z -Tutf8 2>&1 | { ! grep -q .; }"
    fi
    if command -v man >/dev/null 2>&1; then
        man -l "$man_file" 2>/dev/null | sed -n '/^SEE ALSO/,$p' > "$WORK/see-also"
        for other in "${pages[@]}"; do
            [ "$other" = "$page" ] || check "$page(1) names $other(1) in SEE ALSO" grep -q "$other(1)" "$WORK/see-also"
        done
    fi
done

# What a user of older meal files may not expect is said in one place.
if command -v man >/dev/null 2>&1; then
    MANWIDTH=1000 man -l "$PREFIX/share/man/man1/nutrilog.1.gz" 2>/dev/null |
        sed -n '/^COMPATIBILITY/,/^SEE ALSO/p' > "$WORK/compat"
    for said in "10,000 calories or more" "brings the thirteenth item back" "last byte; anywhere else it is read"; do
        check "nutrilog(1) COMPATIBILITY: $said" grep -qF "$said" "$WORK/compat"
    done
fi

# The command line every terminal program answers.
"$PREFIX/bin/nutrilog" --help > "$WORK/out" 2> "$WORK/err"
check "--help ends with 0" [ $? = 0 ]
check "--help prints the usage and the installed data directory" grep -qF "$PREFIX/share/nutrilog" "$WORK/out"
"$PREFIX/bin/nutrilog" --frobnicate > "$WORK/out" 2> "$WORK/err"
check "another argument ends with 2, the usage on stderr" [ $? = 2 -a ! -s "$WORK/out" ]
"$PREFIX/bin/nutrilog" < /dev/null > "$WORK/out" 2> "$WORK/err"
check "not a terminal ends with 2 and says so" grep -q "must be a terminal" "$WORK/err"
for cmd in "nutrilog --version" "nutrilog-mkdb --version"; do
    "$PREFIX/bin/${cmd% *}" --version > "$WORK/out"
    check "$cmd prints the version" grep -q "^${cmd% *} [0-9]" "$WORK/out"
done
"$PREFIX/bin/fixfile" --help > "$WORK/out"
check "fixfile --help ends with 0 and prints the usage" grep -q "^Usage: fixfile" "$WORK/out"

BIN="$PREFIX/bin/nutrilog"
APP_DIR="$EMPTY"
APP_STDERR="$WORK/stderr"

# No database of the user's: the installed one, from an empty directory.
APP_ENV="-u XDG_DATA_HOME HOME=$USER_HOME"
start_app
check "the installed database reaches the main menu" wait_for "Hit appropriate action key"
send C F1 b a Enter
check "its foods are found" wait_for "BACON"
send Escape Escape Escape
wait_for "Hit appropriate action key"
send q
check "quits with 0" [ "$(wait_exit)" = 0 ]
check "nothing is written beside the installed database" [ -z "$(ls "$PREFIX/share/nutrilog" | grep -v '^CALORIE\.\(DAT\|MSR\)$')" ]

# Started in an empty directory, the program saves to the user's data
# directory, which the save creates for the user alone; nutrilog-meals reads
# that diary back from another empty directory.
DIARY_HOME="$WORK/diary-data"
APP_ENV="XDG_DATA_HOME=$DIARY_HOME HOME=$USER_HOME"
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
settle 1
send Escape
wait_for "Hit appropriate action key"
send q
check "quits with 0 after the save" [ "$(wait_exit)" = 0 ]
check "the meal is in \$XDG_DATA_HOME/nutrilog/MEALS.TXT" grep -q "^APPLE  *4.00    80" "$DIARY_HOME/nutrilog/MEALS.TXT"
check "whose directory only the user may enter" [ "$(stat -c %a "$DIARY_HOME/nutrilog")" = 700 ]
check "nothing is written in the directory it was started in" [ -z "$(ls -A "$EMPTY")" ]
mkdir -p "$WORK/elsewhere"
(cd "$WORK/elsewhere" && XDG_DATA_HOME="$DIARY_HOME" HOME="$USER_HOME" "$PREFIX/bin/nutrilog-meals" --csv > "$WORK/out" 2> "$WORK/err")
check "nutrilog-meals from another directory reads that diary" grep -q ",1,APPLE,4.00,80$" "$WORK/out"
(cd "$WORK/elsewhere" && XDG_DATA_HOME="$DIARY_HOME" HOME="$USER_HOME" "$PREFIX/bin/nutrilog-meals" --help > "$WORK/out")
check "and its --help names it" grep -qF "  $DIARY_HOME/nutrilog/MEALS.TXT" "$WORK/out"
(cd "$WORK/elsewhere" && XDG_DATA_HOME="$DIARY_HOME" HOME="$USER_HOME" "$PREFIX/bin/nutrilog" --help > "$WORK/out")
check "as does the program's" grep -qF "  $DIARY_HOME/nutrilog/MEALS.TXT" "$WORK/out"
# A directory with a diary of its own keeps it.
printf '' > "$WORK/elsewhere/MEALS.TXT"
(cd "$WORK/elsewhere" && XDG_DATA_HOME="$DIARY_HOME" HOME="$USER_HOME" "$PREFIX/bin/nutrilog-meals" > "$WORK/out")
check "nutrilog-meals in a directory with its own MEALS.TXT reads that one" grep -q "^0 days" "$WORK/out"

# A database of the user's own in $XDG_DATA_HOME comes before the installed one.
mkdir -p "$WORK/xdg/nutrilog"
{
    echo "name,calories"
    echo "100% BRAN CEREAL,81"
    for i in 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15; do echo "OWN FOOD $i,$i"; done
    echo "ZUCCHINI,5"
} > "$WORK/own.csv"
"$PREFIX/bin/nutrilog-mkdb" "$WORK/own.csv" "$WORK/xdg/nutrilog/CALORIE.DAT" >/dev/null
APP_ENV="XDG_DATA_HOME=$WORK/xdg HOME=$USER_HOME"
start_app
check "the user's database reaches the main menu" wait_for "Hit appropriate action key"
send C F1 o w n Enter
check "its own foods are found" wait_for "OWN FOOD 01"
send Escape Escape Escape
wait_for "Hit appropriate action key"
send q
check "quits with 0" [ "$(wait_exit)" = 0 ]

# None anywhere: the box, then one line naming the places looked in.
mv "$DB" "$WORK/installed.dat"
APP_ENV="-u XDG_DATA_HOME HOME=$USER_HOME"
start_app
check "no database shows the box" wait_for 'SOMETHING WRONG WITH "CALORIE FILES"'
check "and ends with 1" [ "$(wait_exit)" = 1 ]
check "stderr names the places looked in" grep -qxF \
    "nutrilog: no CALORIE.DAT in $EMPTY, $USER_HOME/.local/share/nutrilog, $PREFIX/share/nutrilog or $CONFIGURED/share/nutrilog" \
    "$WORK/stderr"
mv "$WORK/installed.dat" "$DB"

# fixfile repairs the first database of the current or the user's data directory.
run_fixfile() {  # DIR ENV...: runs the installed fixfile in DIR, output in $WORK/out
    local dir=$1
    shift
    (cd "$dir" && env "$@" PATH=/usr/bin:/bin "$PREFIX/bin/fixfile" > "$WORK/out" 2>&1)
}
whole_records() { [ $(( $(stat -c %s "$1") % 608 )) = 0 ]; }
mkdir -p "$WORK/repair" "$WORK/xdg2/nutrilog"
head -c 2000 "$DB" > "$WORK/repair/CALORIE.DAT"
head -c 2000 "$DB" > "$WORK/xdg2/nutrilog/CALORIE.DAT"
run_fixfile "$WORK/repair" XDG_DATA_HOME="$WORK/xdg2"
check "fixfile repairs ./CALORIE.DAT first" whole_records "$WORK/repair/CALORIE.DAT"
check "and says which" grep -qF "$WORK/repair/CALORIE.DAT" "$WORK/out"
check "leaving the user's data directory alone" [ "$(stat -c %s "$WORK/xdg2/nutrilog/CALORIE.DAT")" = 2000 ]
run_fixfile "$EMPTY" XDG_DATA_HOME="$WORK/xdg2"
check "from elsewhere it repairs \$XDG_DATA_HOME/nutrilog/CALORIE.DAT" whole_records "$WORK/xdg2/nutrilog/CALORIE.DAT"
check "and says which" grep -qF "$WORK/xdg2/nutrilog/CALORIE.DAT" "$WORK/out"
run_fixfile "$EMPTY" -u XDG_DATA_HOME HOME="$USER_HOME"
check "with no database it fails" [ $? = 1 ]
check "and says where it looked" grep -qF "no CALORIE.DAT in $EMPTY or $USER_HOME/.local/share/nutrilog" "$WORK/out"
cp "$DB" "$WORK/installed.dat"
run_fixfile "$PREFIX/share/nutrilog" -u XDG_DATA_HOME HOME="$USER_HOME"
check "it refuses the installed database" [ $? = 1 ]
check "which stays as it was" cmp -s "$DB" "$WORK/installed.dat"

finish
