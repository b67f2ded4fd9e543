#!/usr/bin/env bash
# Builds the launcher with the sample engine and starts it with the given arguments.
#   scripts/run.sh [--windows] [arguments for the program...]
# --windows runs the Windows program under wine; otherwise the Linux build runs.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=linux
if [ "${1:-}" = "--windows" ]; then
    preset=windows
    shift
fi

scripts/setup.sh >&2
[ "$preset" = linux ] || scripts/windows-deps/build-log4cxx.sh "$PWD/build/windows-deps/prefix" >&2
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" >/dev/null

bin="$PWD/build/$preset/bin"
set +e
if [ "$preset" = windows ]; then
    export WINEPREFIX="$PWD/build/windows/wine/prefix" HOME="$PWD/build/windows/wine/home"
    export WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
    wine "$bin/TaxLink.exe" "$@" </dev/null
    code=$?
    wineserver -k 2>/dev/null
    echo "TaxLink.exe exited with $code (the low 8 bits of its 32-bit exit code)"
else
    "$bin/TaxLink" "$@"
    code=$?
    echo "TaxLink exited with $code (the low 8 bits of its 32-bit exit code)"
fi
exit $code
