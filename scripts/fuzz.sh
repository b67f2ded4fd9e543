#!/usr/bin/env bash
# Builds the fuzzers with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# each for the given number of seconds (default 60), starting from its seed corpus.
#   scripts/fuzz.sh [seconds] [fuzzer-name...]
# Prints each fuzzer's run count; exits non-zero when any fuzzer found a crash or a broken
# property. Inputs that broke something are kept in build/fuzz/findings/<name>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
build=$root/build/fuzz

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAXLINK_BUILD_TESTS=OFF -DTAXLINK_BUILD_FUZZERS=ON >/dev/null
cmake --build "$build" -j"${FUZZ_BUILD_JOBS:-8}" >/dev/null

if [ $# -gt 0 ]; then
    names=("$@")
else
    names=()
    for corpus in "$root"/fuzz/corpus/*/; do
        name=$(basename "$corpus")
        [ -x "$build/bin/fuzz_$name" ] && names+=("$name")
    done
fi

failed=0
for name in "${names[@]}"; do
    work=$build/work/$name findings=$build/findings/$name
    rm -rf "$work"
    mkdir -p "$work" "$findings"
    log=$build/$name.log
    set +e
    "$build/bin/fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$findings/" "$work" "$root/fuzz/corpus/$name" >"$log" 2>&1
    rc=$?
    set -e
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    if [ $rc -eq 0 ]; then
        echo "$name: ${runs:-?} runs, no failure"
    else
        failed=1
        echo "$name: FAILED after ${runs:-?} runs (exit $rc); input kept in $findings/"
        grep -m3 -e 'property failed' -e 'ERROR: AddressSanitizer' -e 'runtime error' "$log" || true
    fi
done
exit $failed
