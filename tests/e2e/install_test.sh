#!/usr/bin/env bash
# Installing like a terminal program, and the command line every terminal
# program answers.
source "$(dirname "$0")/lib.sh"

PREFIX="$WORK/prefix"
check "install succeeds" sh -c "cmake --install '$BUILD_DIR' --prefix '$PREFIX' >/dev/null"
for f in bin/nutrilog bin/nutrilog-mkdb bin/fixfile share/nutrilog/CALORIE.DAT share/nutrilog/CALORIE.MSR share/man/man1/nutrilog.1; do
    check "installs $f" [ -e "$PREFIX/$f" ]
done
check "installed programs are executable" [ -x "$PREFIX/bin/nutrilog" -a -x "$PREFIX/bin/fixfile" ]
if command -v man >/dev/null 2>&1; then
    check "manual page renders" sh -c "man -l '$PREFIX/share/man/man1/nutrilog.1' 2>/dev/null | grep -q 'EXIT STATUS'"
fi

"$PREFIX/bin/nutrilog" --help > "$WORK/out" 2> "$WORK/err"
check "--help ends with 0" [ $? = 0 ]
check "--help prints the usage" grep -q "^Usage: nutrilog" "$WORK/out"
"$PREFIX/bin/nutrilog" --version > "$WORK/out"
check "--version ends with 0" [ $? = 0 ]
check "--version prints the version" grep -q "^nutrilog [0-9]" "$WORK/out"
"$PREFIX/bin/nutrilog" --frobnicate > "$WORK/out" 2> "$WORK/err"
check "another argument ends with 2" [ $? = 2 ]
check "another argument prints the usage on stderr" grep -q "^Usage: nutrilog" "$WORK/err"
check "nothing on stdout for a wrong argument" [ ! -s "$WORK/out" ]
"$PREFIX/bin/nutrilog" < /dev/null > "$WORK/out" 2> "$WORK/err"
check "not a terminal ends with 2" [ $? = 2 ]
check "not a terminal says so" grep -q "must be a terminal" "$WORK/err"

# The installed fixfile finds the installed nutrilog-mkdb beside it.
mkdir -p "$WORK/repair"
head -c 2000 "$PREFIX/share/nutrilog/CALORIE.DAT" > "$WORK/repair/CALORIE.DAT"
check "installed fixfile repairs ./CALORIE.DAT" sh -c "cd '$WORK/repair' && env PATH=/usr/bin:/bin '$PREFIX/bin/fixfile' >/dev/null 2>&1"
check "repaired file is whole records" [ $(( $(stat -c %s "$WORK/repair/CALORIE.DAT") % 608 )) = 0 ]

finish
