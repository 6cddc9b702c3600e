# SPDX-License-Identifier: MIT
# Shared helpers for the end-to-end tests: they run the real program in a
# private tmux server at 80x25, send keys and read the screen back.
set -u

BUILD_DIR=$(cd "${1:?build directory}" && pwd)
BIN="$BUILD_DIR/nutrilog"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
SOCK_BASE="nutrilog-e2e-$$-$RANDOM"
SOCK="$SOCK_BASE-0"
RUNS=0
WORK=$(mktemp -d)
FAILURES=0
PASSES=0

cleanup() {
    tmux -L "$SOCK" kill-server >/dev/null 2>&1
    rm -rf "$WORK"
}
trap cleanup EXIT

# start_app [WIDTH HEIGHT [TERM]]: runs $BIN in $APP_DIR (default $WORK) with
# the assignments of $APP_ENV; its exit status lands in $WORK/status and its
# stderr in $APP_STDERR when set; the pane stays after it ends. LAUNCH, when
# set, is put before the program (e.g. launch.py with its options).
start_app() {
    local width=${1:-80} height=${2:-25} term=${3:-xterm-256color}
    rm -f "$WORK/status"
    tmux -L "$SOCK" kill-server >/dev/null 2>&1
    RUNS=$((RUNS + 1))
    SOCK="$SOCK_BASE-$RUNS"
    tmux -L "$SOCK" -f /dev/null new-session -d -s e2e -x "$width" -y "$height" \
        "cd '${APP_DIR:-$WORK}' && env ${APP_ENV:-} TERM=$term ${LAUNCH:-} '$BIN' ${APP_STDERR:+2>'$APP_STDERR'}; echo \$? > '$WORK/status'; sleep 600"
    tmux -L "$SOCK" set-option -t e2e status off >/dev/null
}

screen() { tmux -L "$SOCK" capture-pane -p -t e2e; }
# pane_flag NAME: a tmux pane flag such as alternate_on, cursor_flag,
# keypad_flag (keypad in application mode) or keypad_cursor_flag.
pane_flag() { tmux -L "$SOCK" display-message -p -t e2e "#{$1}"; }
# The screen with its colours as SGR sequences.
coloured_line() { tmux -L "$SOCK" capture-pane -e -p -t e2e | sed -n "${1}p"; }
# has_colour LINE SGR [TEXT]: line LINE carries the SGR sequence (e.g. "41",
# a red ground), followed by TEXT when given.
has_colour() { coloured_line "$1" | grep -qF -- $'\e['"$2"'m'"${3:-}"; }

# send KEY...: the keys arrive together, as a terminal sends one key: an
# Escape followed by another key in one send is Alt with that key (Escape
# Escape is two ESCs), so wait for the screen after an Escape that stands alone.
send() { tmux -L "$SOCK" send-keys -t e2e "$@"; }

resize() { tmux -L "$SOCK" resize-window -t e2e -x "$1" -y "$2"; }

app_pid() {
    local shell_pid
    shell_pid=$(tmux -L "$SOCK" display-message -p -t e2e '#{pane_pid}')
    pgrep -s "$shell_pid" -x nutrilog | head -n 1
}

# wait_for TEXT: until the screen shows TEXT (up to 10 s).
wait_for() {
    local i
    for i in $(seq 1 100); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    return 1
}

# wait_exit: until the program has ended (up to 10 s); prints its status.
wait_exit() {
    local i
    for i in $(seq 1 100); do
        if [ -s "$WORK/status" ]; then cat "$WORK/status"; return 0; fi
        sleep 0.1
    done
    echo "still running"
    return 1
}

# Give the program a moment to take the keys in and present.
settle() { sleep "${1:-0.3}"; }

check() {
    local name=$1
    shift
    if "$@"; then
        PASSES=$((PASSES + 1))
        echo "ok: $name"
    else
        FAILURES=$((FAILURES + 1))
        echo "FAIL: $name"
        echo "--- screen ---"
        screen
        echo "--------------"
    fi
}

shows() { screen | grep -qF -- "$1"; }
not_shows() { ! screen | grep -qF -- "$1"; }
line_is() { [ "$(screen | sed -n "${1}p" | sed 's/[[:space:]]*$//')" = "$2" ]; }
# at LINE COLUMN TEXT: the screen shows TEXT from (LINE, COLUMN) on.
at() {
    local line
    line=$(screen | sed -n "${1}p")
    [ "${line:$(($2 - 1)):${#3}}" = "$3" ]
}

# The bundled database, with its household measures beside it.
install_database() {
    cp "$BUILD_DIR/CALORIE.DAT" "$WORK/CALORIE.DAT"
    if [ -f "$BUILD_DIR/CALORIE.MSR" ]; then cp "$BUILD_DIR/CALORIE.MSR" "$WORK/CALORIE.MSR"; fi
}

finish() {
    echo "$PASSES passed, $FAILURES failed"
    [ "$FAILURES" -eq 0 ]
}
