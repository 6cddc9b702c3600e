#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every fuzz target of BUILD for SECONDS each, all at once, on a working
# copy of its corpus in BUILD (the committed seeds in fuzz/corpus are copied in
# and never grow). With MERGE=1 the inputs that found new coverage are merged
# back into fuzz/corpus. Fails when a target crashes, naming the input that
# makes it crash.
#
# Usage: fuzz/run.sh BUILD SECONDS MERGE
set -u

build=$(cd "$1" && pwd) || exit 1
seconds=$2
merge=$3
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work="$build/fuzz-work"

targets=()
for src in "$source_dir"/fuzz/*.cpp; do
    name=$(basename "$src" .cpp)
    if [ -x "$build/$name" ]; then targets+=("$name"); fi
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "fuzz: no fuzz targets built in $build" >&2
    exit 1
fi

declare -A pids
for name in "${targets[@]}"; do
    corpus="$work/$name/corpus"
    artifacts="$work/$name/artifacts/"
    mkdir -p "$corpus" "$artifacts" "$source_dir/fuzz/corpus/$name"
    cp -n "$source_dir/fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null
    # -max_len keeps inputs small enough to hold a few database records.
    (cd "$work/$name" && exec "$build/$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -max_len=8192 -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus") \
        >"$work/$name/log" 2>&1 &
    pids[$name]=$!
done

failed=0
for name in "${targets[@]}"; do
    log="$work/$name/log"
    if wait "${pids[$name]}"; then
        runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -1)
        cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
        echo "fuzz: $name ok (${runs:-?} runs, ${cov:-cov: ?})"
        if [ "$merge" = 1 ]; then
            "$build/$name" -merge=1 -max_len=8192 "$source_dir/fuzz/corpus/$name" "$work/$name/corpus" \
                >"$work/$name/merge.log" 2>&1 || { echo "fuzz: $name: merge failed, see $work/$name/merge.log"; failed=1; }
        fi
    else
        failed=1
        echo "fuzz: $name FAILED; its output is in $log:"
        grep -E -A40 '^(==[0-9]+==ERROR|fuzz check failed|.*runtime error:|==[0-9]+== ERROR)' "$log" | head -60
        reproducer=$(sed -n "s/.*Test unit written to \(.*\)$/\1/p" "$log" | tail -1)
        if [ -n "$reproducer" ]; then
            echo "fuzz: $name: reproducer $reproducer"
            echo "fuzz: $name: run it again with: $build/$name $reproducer"
        fi
    fi
done
exit $failed
