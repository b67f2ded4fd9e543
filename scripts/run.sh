#!/usr/bin/env bash
# Builds the launcher with the sample engine and starts it with the given arguments.
#   scripts/run.sh [--windows | --windows-x86] [arguments for the program...]
# --windows runs the 64-bit Windows program under wine, --windows-x86 the 32-bit one under 32-bit
# wine; otherwise the Linux build runs.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=linux
case "${1:-}" in
    --windows)
        preset=windows
        # Each bitness has its own loader; the `wine` wrapper would prefer the 32-bit one.
        loader=/usr/lib/wine/wine64
        shift
        ;;
    --windows-x86)
        preset=windows-x86
        loader=/usr/lib/wine/wine
        shift
        ;;
esac

scripts/setup.sh >&2
case $preset in
    windows) scripts/windows-deps/build-log4cxx.sh "$PWD/build/windows-deps/prefix" >&2 ;;
    windows-x86)
        scripts/windows-deps/build-log4cxx.sh --arch=i686 "$PWD/build/windows-deps/prefix-x86" >&2
        ;;
esac
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" >/dev/null

bin="$PWD/build/$preset/bin"
set +e
if [ "$preset" != linux ]; then
    export WINEPREFIX="$PWD/build/$preset/wine/prefix" HOME="$PWD/build/$preset/wine/home"
    export WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
    export WINELOADER=$loader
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
        if [ "$preset" != linux ]; then
            tail -n 3 "$log" | iconv -f CP932 -t UTF-8 -c # written in the ANSI code page
        else
            tail -n 3 "$log"
        fi
    else
        echo "no log file under $root"
    fi
fi
exit $code
