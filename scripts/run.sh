#!/usr/bin/env bash
# Builds the launcher with the sample engine and starts it with the given arguments.
#   scripts/run.sh [--windows | --windows-x86] [arguments for the program...]
# --windows runs the 64-bit Windows program under wine, --windows-x86 the 32-bit one under 32-bit
# wine; otherwise the Linux build runs.
# Ends with the program's exit code, or with 125 when the program could not be started at all.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=linux
case "${1:-}" in
--windows | --windows-x86)
    preset=${1#--}
    shift
    ;;
esac

# The wine loader for each Windows preset: the loader of the program's bitness, started
# directly, since the `wine` wrapper changes behaviour when both wines are installed.
wine_loader() {
    case $1 in
    windows) echo /usr/lib/wine/wine64 ;;
    windows-x86) echo /usr/lib/wine/wine ;;
    *) return 1 ;;
    esac
}

scripts/setup.sh >&2
case $preset in
windows) scripts/windows-deps/build-log4cxx.sh "$PWD/build/windows-deps/prefix" >&2 ;;
windows-x86)
    scripts/windows-deps/build-log4cxx.sh --arch=i686 "$PWD/build/windows-deps/prefix-x86" >&2
    ;;
esac
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" >/dev/null

build="$PWD/build/$preset"
bin="$build/bin"
# The program's module name and the version text its log files carry, as this build made them
# (a build of another TAXLINK_VERSION logs to another file).
log_name_part() {
    sed -n "s/^$1=//p" "$build/log-name.txt" | head -n 1
}
[ -f "$build/log-name.txt" ] || {
    echo "run.sh: $build/log-name.txt is missing: the build did not say how its logs are named" >&2
    exit 1
}
module=$(log_name_part module)
version=$(log_name_part version)
if [ "$preset" = linux ]; then
    dirs="${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs"
    documents=$(sed -n 's/^XDG_DOCUMENTS_DIR="\(.*\)"$/\1/p' "$dirs" 2>/dev/null | tail -n 1 || true)
    documents=${documents//\$HOME/$HOME}
    [ -n "$documents" ] || documents=$HOME/Documents
else
    export WINEPREFIX="$PWD/build/$preset/wine/prefix" HOME="$PWD/build/$preset/wine/home"
    export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
    WINELOADER=$(wine_loader "$preset")
    export WINELOADER
    # Only the loader's own errors: they tell a start that failed from a program that ran.
    export WINEDEBUG=-all,err+module
    # The prefix's documents folder is a link to its HOME.
    documents=$HOME
fi
root="$documents/Talvo/SystemLog"
logs="$root/$module"

# The size of each log file before the start, so that only what this start wrote is shown.
declare -A before=()
for file in "$logs/$module${version}Log_"*.txt; do
    [ -e "$file" ] && before[$file]=$(stat -c %s "$file")
done

stamp=$(mktemp)
set +e
if [ "$preset" = linux ]; then
    "$bin/$module" "$@"
    code=$?
    started=1
    # The codes of a program that could not be run (or its libraries not loaded), when the
    # program left no sign of its start either.
    if { [ $code -eq 126 ] || [ $code -eq 127 ]; } && ! [ "$root/$module.ini" -nt "$stamp" ]; then
        started=0
    fi
    name=$module
else
    errors=$(mktemp)
    "$WINELOADER" "$bin/$module.exe" "$@" </dev/null 2>"$errors"
    code=$?
    wineserver -k 2>/dev/null
    started=1
    if grep -q -e '^wine: ' -e 'err:module:LdrInitializeThunk' -e 'err:module:import_dll' \
        -e "could not be loaded from the program's folder" "$errors"; then
        started=0
    fi
    cat "$errors" >&2
    rm -f "$errors"
    name=$module.exe
fi
set -e
rm -f "$stamp"

if [ $started -eq 0 ]; then
    echo "$name did not start (the loader ended with $code; see its messages above)"
    exit 125
fi
echo "$name exited with $code (the low 8 bits of its 32-bit exit code)"

show() {
    if [ "$preset" = linux ]; then
        cat
    else
        iconv -f CP932 -t UTF-8 -c # written in the ANSI code page
    fi
}

if [ -e "$root/TDefault.ini" ]; then
    echo "logging was configured from the override $root/TDefault.ini"
else
    echo "configuration: $root/$module.ini"
fi
wrote=0
for file in "$logs/$module${version}Log_"*.txt; do
    [ -e "$file" ] || continue
    size=$(stat -c %s "$file")
    old=${before[$file]:-0}
    # A file that shrank was rolled over by this start: all of it is new.
    [ "$size" -ge "$old" ] || old=0
    [ "$size" -gt "$old" ] || continue
    echo "log file: $file; this start wrote:"
    tail -c +$((old + 1)) "$file" | show
    wrote=1
done
[ $wrote -eq 1 ] || echo "this start wrote no log lines under $logs"
exit $code
