#!/usr/bin/env bash
# scripts/run.sh, the README's first command, started twice against a home of its own: for this
# build and for one of another version (TAXLINK_VERSION 2.3.4.0, in a build folder of its own
# that later runs only bring up to date), it passes the program's exit code on and shows the
# one record each start wrote, from the log file named as that build names it.
#   run-script-test.sh SOURCE BUILD VERSION OTHER-BUILD [CMAKE-ARGS...]
# VERSION is BUILD's TAXLINK_VERSION; CMAKE-ARGS configure the other build.
set -euo pipefail
source=$1 build=$2 version=$3 other=$4
shift 4

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# The version text of a log file's name: the fourth number only when it is not 0.
version_text() {
    local a b c d
    IFS=. read -r a b c d <<<"$1"
    printf '.%s.%s.%s' "$a" "$b" "$c"
    [ "$d" = 0 ] || printf '.%s' "$d"
}

cmake -S "$source" -B "$other" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAXLINK_BUILD_TESTS=OFF \
    -DTAXLINK_VERSION=2.3.4.0 "$@" >"$other.configure.log" 2>&1 ||
    { cat "$other.configure.log" >&2; fail "configuring the build of version 2.3.4.0 failed"; }
cmake --build "$other" -j4 --target TaxLink AppRunEngine >"$other.build.log" 2>&1 ||
    { tail -n 40 "$other.build.log" >&2; fail "building version 2.3.4.0 failed"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The script runs from a checkout of its own whose build/linux is the build under test. The
# builds are made already: its set-up and its cmake steps do nothing there, so what runs is the
# start and the report.
mkdir -p "$work/tools"
printf '#!/bin/sh\nexit 0\n' >"$work/tools/cmake"
chmod +x "$work/tools/cmake"

# run_twice BUILD VERSION-TEXT
run_twice() {
    local tested=$1 text=$2
    local checkout=$work/checkout$text home=$work/home$text
    mkdir -p "$checkout/scripts" "$checkout/build" "$home"
    cp "$source/scripts/run.sh" "$checkout/scripts/run.sh"
    printf '#!/bin/sh\nexit 0\n' >"$checkout/scripts/setup.sh"
    chmod +x "$checkout/scripts/setup.sh"
    ln -s "$tested" "$checkout/build/linux"
    local logs=$home/Documents/Talvo/SystemLog/TaxLink
    local start out code day_before day_after records
    for start in first second; do
        day_before=$(date +%Y%m%d)
        set +e
        out=$(env -i HOME="$home" PATH="$work/tools:$PATH" LANG=C.UTF-8 \
            ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} \
            ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
            "$checkout/scripts/run.sh" --exit-code=7 2>&1)
        code=$?
        set -e
        day_after=$(date +%Y%m%d)
        echo "--- version $text, $start start:"
        echo "$out"
        [ $code -eq 7 ] || fail "run.sh ended with $code, not the program's 7"
        grep -qxF "TaxLink exited with 7 (the low 8 bits of its 32-bit exit code)" <<<"$out" ||
            fail "run.sh did not say how the program ended"
        grep -qxF -e "log file: $logs/TaxLink${text}Log_$day_before.txt; this start wrote:" \
            -e "log file: $logs/TaxLink${text}Log_$day_after.txt; this start wrote:" <<<"$out" ||
            fail "run.sh did not show TaxLink${text}Log_<date>.txt, where the $start start logged"
        records=$(sed -n '/; this start wrote:$/,$p' <<<"$out" | grep -c ' \[ INFO\] ' || true)
        [ "$records" -eq 1 ] || fail "the $start start showed $records records, not its one"
    done
}

run_twice "$build" "$(version_text "$version")"
run_twice "$other" .2.3.4
echo "run.sh showed each start's record for versions $(version_text "$version") and .2.3.4"
