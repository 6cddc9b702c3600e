#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every benchmark of the project and ends with one table of all their figures.
#
# Usage: bench/run.sh BUILD_DIR   (`make bench` builds first, this script builds nothing)
#
# Every bench/NAME.cpp is built as BUILD_DIR/NAME. A benchmark prints whatever it
# likes and, on stdout, one line per figure it checks against a target:
#   RESULT <name>|<figure>|<target>|<met: yes/no>
# A missed target is reported, not failed: the script exits 0 then. It exits 1
# only when a benchmark itself fails (non-zero status, or no RESULT line at all).

set -u

build_dir=${1:-build}
source_dir=$(cd "$(dirname "$0")" && pwd)
results=$(mktemp)
trap 'rm -f "$results"' EXIT

failed=()
skipped=()

run_bench() {
    local name=$1
    local exe=$build_dir/$name
    if [[ ! -x $exe ]]; then
        echo "== $name: not built ($exe missing), skipped"
        skipped+=("$name")
        return
    fi
    echo "== $name"
    local out status
    out=$(mktemp)
    "$exe" | tee "$out"
    status=${PIPESTATUS[0]}
    local found
    found=$(grep -c '^RESULT ' "$out")
    grep '^RESULT ' "$out" | sed 's/^RESULT //' >>"$results"
    rm -f "$out"
    if [[ $status -ne 0 || $found -eq 0 ]]; then
        echo "== $name FAILED (status $status, $found result lines)"
        failed+=("$name")
    fi
    echo
}

shopt -s nullglob
sources=("$source_dir"/*.cpp)
if [[ ${#sources[@]} -eq 0 ]]; then
    echo "no benchmarks in $source_dir"
fi
for src in "${sources[@]}"; do
    run_bench "$(basename "$src" .cpp)"
done

echo "== All benchmarks"
awk -F'|' '
    { name[NR] = $1; figure[NR] = $2; target[NR] = $3; met[NR] = $4
      if (length($1) > w1) w1 = length($1)
      if (length($2) > w2) w2 = length($2)
      if (length($3) > w3) w3 = length($3) }
    END {
      if (NR == 0) { print "(no results)"; exit }
      if (w1 < 4) w1 = 4; if (w2 < 6) w2 = 6; if (w3 < 6) w3 = 6
      printf "%-*s  %-*s  %-*s  %s\n", w1, "name", w2, "figure", w3, "target", "met"
      for (i = 1; i <= NR; i++)
        printf "%-*s  %-*s  %-*s  %s\n", w1, name[i], w2, figure[i], w3, target[i], (met[i] == "yes" ? "yes" : "NO")
    }' "$results"

misses=$(awk -F'|' '$4 != "yes" { print "  " $1 ": " $2 " (target " $3 ")" }' "$results")
echo
if [[ ! -s $results ]]; then
    echo "No results."
elif [[ -n $misses ]]; then
    echo "Targets MISSED:"
    echo "$misses"
else
    echo "Every target met."
fi
for name in "${skipped[@]}"; do echo "Skipped (not built): $name"; done
for name in "${failed[@]}"; do echo "FAILED: $name"; done

[[ ${#failed[@]} -eq 0 ]]
