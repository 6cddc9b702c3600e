#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the Debian package that `make deb` built: its name, control fields
# and contents, that lintian finds nothing to say, that a second build gave
# the same bytes, and that the packaged program, unpacked, starts from an
# empty directory as far as the main menu.
#
# Usage: tests/package/deb_check.sh nutrilog_<version>_<arch>.deb [SECOND-BUILD.deb]
deb=$(cd "$(dirname "${1:?package file}")" && pwd)/$(basename "$1")
again=${2:-}
source "$(dirname "$0")/../e2e/lib.sh" "$(dirname "$deb")"

SRC=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^project(nutrilog VERSION \([0-9.]*\).*/\1/p' "$SRC/CMakeLists.txt")
arch=$(dpkg --print-architecture)
check "the package is named nutrilog_${version}_$arch.deb" [ "$(basename "$deb")" = "nutrilog_${version}_$arch.deb" ]

dpkg-deb -f "$deb" > "$WORK/control"
field() { sed -n "s/^$1: //p" "$WORK/control"; }
check "Package: nutrilog" [ "$(field Package)" = nutrilog ]
check "Version: $version" [ "$(field Version)" = "$version" ]
check "Architecture: $arch" [ "$(field Architecture)" = "$arch" ]
check "a maintainer and a description" [ -n "$(field Maintainer)" -a -n "$(field Description)" ]
for lib in libc6 libncursesw6 libtinfo6; do
    check "Depends: names $lib (from the shared libraries)" sh -c "sed -n 's/^Depends: //p' '$WORK/control' | grep -q '\\b$lib\\b'"
done

dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' > "$WORK/contents"
programs=(nutrilog nutrilog-mkdb fixfile)
[ -e "$BUILD_DIR/nutrilog-meals" ] && programs+=(nutrilog-meals)
[ -e "$BUILD_DIR/nutrilog-add" ] && programs+=(nutrilog-add)
for program in "${programs[@]}"; do
    check "ships usr/bin/$program, executable, owned by root" grep -qx -- "-rwxr-xr-x root/root ./usr/bin/$program" "$WORK/contents"
done
files=(usr/share/nutrilog/CALORIE.DAT usr/share/doc/nutrilog/copyright usr/share/doc/nutrilog/changelog.gz
       usr/share/applications/nutrilog.desktop usr/share/icons/hicolor/scalable/apps/nutrilog.svg)
[ -e "$BUILD_DIR/CALORIE.MSR" ] && files+=(usr/share/nutrilog/CALORIE.MSR)
for page in "$SRC"/docs/*.1; do files+=("usr/share/man/man1/$(basename "$page").gz"); done
for f in "${files[@]}"; do
    check "ships $f" grep -qx -- "-rw-r--r-- root/root ./$f" "$WORK/contents"
done
check "everything is under /usr" sh -c "! awk '{ print \$3 }' '$WORK/contents' | grep -v '^\\./\$' | grep -qv '^\\./usr/'"

UNPACKED="$WORK/unpacked"
dpkg-deb -x "$deb" "$UNPACKED"
check "the database is the bundled one" cmp -s "$UNPACKED/usr/share/nutrilog/CALORIE.DAT" "$BUILD_DIR/CALORIE.DAT"
if [ -e "$BUILD_DIR/CALORIE.MSR" ]; then
    check "its household measures beside it" cmp -s "$UNPACKED/usr/share/nutrilog/CALORIE.MSR" "$BUILD_DIR/CALORIE.MSR"
fi
"$UNPACKED/usr/bin/nutrilog" --help > "$WORK/out"
check "the program looks beside itself, then in /usr/share/nutrilog" \
    sh -c "grep -A1 -xF '  $UNPACKED/usr/share/nutrilog' '$WORK/out' | grep -qxF '  /usr/share/nutrilog'"
check "the copyright names the licence" grep -q "^License: Expat" "$UNPACKED/usr/share/doc/nutrilog/copyright"
check "the changelog's latest entry is this version" \
    sh -c "gzip -dc '$UNPACKED/usr/share/doc/nutrilog/changelog.gz' | head -n 1 | grep -qF 'nutrilog ($version)'"
desktop=$UNPACKED/usr/share/applications/nutrilog.desktop
check "the desktop entry starts nutrilog in a terminal" grep -qx "Terminal=true" "$desktop"
check "the desktop entry runs the program" grep -qx "Exec=nutrilog" "$desktop"
for program in $(cd "$UNPACKED/usr/bin" && ls); do
    check "$program is hardened: bindnow" sh -c "readelf -d '$UNPACKED/usr/bin/$program' | grep -q 'FLAGS.*BIND_NOW'"
    check "$program is hardened: fortified calls" sh -c "readelf -s --wide '$UNPACKED/usr/bin/$program' | grep -q '__[a-z]*_chk@'"
    check "$program has no .comment section" sh -c "! readelf -S --wide '$UNPACKED/usr/bin/$program' | grep -q ' \\.comment '"
done

# lintian with every tag it knows, pedantic ones included: not one.
if lintian -EvIL +pedantic --fail-on error,warning,info,pedantic "$deb" > "$WORK/lintian" 2>&1; then lint=0; else lint=1; fi
check "lintian finds nothing" [ "$lint" = 0 -a -z "$(grep -v '^running with root privileges' "$WORK/lintian")" ]
grep -v '^running with root privileges' "$WORK/lintian"
if [ -n "$again" ]; then
    check "a second build gives the same bytes" cmp "$deb" "$again"
fi

# Unpacked away from /usr, the program finds the database beside itself.
mkdir -p "$WORK/empty" "$WORK/home"
BIN="$UNPACKED/usr/bin/nutrilog"
APP_DIR="$WORK/empty"
APP_ENV="-u XDG_DATA_HOME HOME=$WORK/home"
start_app
check "the packaged program reaches the main menu" wait_for "Hit appropriate action key"
send q
check "and quits with 0" [ "$(wait_exit)" = 0 ]
check "writing nothing in the empty directory" [ -z "$(ls -A "$WORK/empty")" ]

finish
