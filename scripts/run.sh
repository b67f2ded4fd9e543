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
    export WINELOADER=/usr/lib/wine/wine64
    "$WINELOADER" "$bin/TaxLink.exe" "$@" </dev/null
    code=$?
    wineserver -k 2>/dev/null
    echo "TaxLink.exe exited with $code (the low 8 bits of its 32-bit exit code)"
    # The prefix's documents folder is a link to its HOME.
    documents=$HOME
else
    "$bin/TaxLink" "$@"
    code=$?
    echo "TaxLink exited with $code (the low 8 bits of its 32-bit exit code)"
    dirs="${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs"
    documents=$(sed -n 's/^XDG_DOCUMENTS_DIR="\(.*\)"$/\1/p' "$dirs" 2>/dev/null | tail -n 1)
    documents=${documents//\$HOME/$HOME}
    [ -n "$documents" ] || documents=$HOME/Documents
fi

root="$documents/Talvo/SystemLog"
if [ -e "$root/TDefault.ini" ]; then
    echo "logging was configured from the override $root/TDefault.ini"
else
    log=$(ls -t "$root"/TaxLink/TaxLink.1.0.0Log_*.txt 2>/dev/null | head -n 1)
    if [ -n "$log" ]; then
        echo "configuration: $root/TaxLink.ini"
        echo "log file: $log; its last lines:"
        if [ "$preset" = windows ]; then
            tail -n 3 "$log" | iconv -f CP932 -t UTF-8 -c # written in the ANSI code page
        else
            tail -n 3 "$log"
        fi
    else
        echo "no log file under $root"
    fi
fi
exit $code
