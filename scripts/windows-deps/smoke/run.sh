#!/usr/bin/env bash
# Cross-builds a tiny program against the Windows log4cxx prefix, runs it under
# wine in a Japanese locale (ANSI code page 932) and checks the bytes that
# reached each log file.
#
#   scripts/windows-deps/smoke/run.sh [--arch=x86_64|i686] PREFIX
set -euo pipefail

ARCH=x86_64
case ${1:-} in
    --arch=*) ARCH=${1#--arch=}; shift ;;
esac
[[ $# -eq 1 ]] || { echo "usage: ${0##*/} [--arch=x86_64|i686] PREFIX" >&2; exit 2; }
# The loader of the program's bitness, started directly (the `wine` wrapper prefers 32-bit).
case $ARCH in
    x86_64) LOADER=/usr/lib/wine/wine64 ;;
    i686) LOADER=/usr/lib/wine/wine ;;
    *) echo "smoke: unknown architecture $ARCH" >&2; exit 2 ;;
esac
PREFIX=$(realpath -e -- "$1")
HERE=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd -P)
TOOLCHAIN=$HERE/../../../cmake/mingw-w64-$ARCH.cmake

fail() { echo "smoke: FAIL: $*" >&2; exit 1; }

[[ -x $LOADER ]] || fail "$LOADER is missing (wine64, or wine32:i386 for i686)"
command -v xxd >/dev/null || fail "xxd is not installed"
if ! locale -a | grep -qix 'ja_JP\.utf8'; then
    [[ $(id -u) -eq 0 ]] || fail "locale ja_JP.UTF-8 is missing"
    localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi

TMP=$(mktemp -d)
export HOME=$TMP/home WINEPREFIX=$TMP/wine WINEDEBUG=-all
# No Mono/Gecko install prompts while the prefix is made.
export WINEDLLOVERRIDES='mscoree,mshtml='
# LANG alone picks the locale, and with it wine's ANSI code page.
unset DISPLAY LC_ALL LC_CTYPE LANGUAGE
mkdir -p -- "$HOME"
cleanup() {
    if [[ -d $WINEPREFIX ]]; then wineserver -k 2>/dev/null || true; fi
    if [[ -n ${SMOKE_KEEP:-} ]]; then echo "smoke: kept $TMP"; else rm -rf -- "$TMP"; fi
}
trap cleanup EXIT

echo "smoke: building"
cmake -S "$HERE" -B "$TMP/build" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DCMAKE_BUILD_TYPE=Release >"$TMP/cmake.log" 2>&1 \
    || { tail -n 30 "$TMP/cmake.log"; fail "configure"; }
cmake --build "$TMP/build" -j "$(nproc)" >>"$TMP/cmake.log" 2>&1 \
    || { tail -n 30 "$TMP/cmake.log"; fail "build"; }

RUN=$TMP/run
mkdir -p -- "$RUN"
cp -- "$TMP/build/log4cxx-smoke.exe" "$PREFIX"/bin/*.dll "$RUN/"

# Same layout twice: once in the default encoding, once asking for UTF-8.
{
    echo "log4j.rootLogger=INFO, ansi, utf8"
    for a in ansi utf8; do
        echo "log4j.appender.$a=org.apache.log4j.RollingFileAppender"
        echo "log4j.appender.$a.File=$a.log"
        echo "log4j.appender.$a.Append=false"
        echo "log4j.appender.$a.MaxFileSize=1MB"
        echo "log4j.appender.$a.MaxBackupIndex=1"
        echo "log4j.appender.$a.layout=org.apache.log4j.PatternLayout"
        echo "log4j.appender.$a.layout.ConversionPattern=%p %c %m%n"
    done
    echo "log4j.appender.utf8.Encoding=UTF-8"
} >"$RUN/x.properties"

echo "smoke: making a wine prefix"
LANG=ja_JP.UTF-8 WINELOADER=$LOADER "$LOADER" wineboot.exe -i >"$TMP/wineboot.log" 2>&1 || { cat "$TMP/wineboot.log"; fail "wineboot"; }
wineserver -w

echo "smoke: running under LANG=ja_JP.UTF-8"
(cd -- "$RUN" && LANG=ja_JP.UTF-8 WINELOADER=$LOADER "$LOADER" log4cxx-smoke.exe x.properties </dev/null >out 2>err) \
    || { cat "$RUN/out" "$RUN/err"; fail "the program exited with an error"; }
wineserver -w
sed 's/^/smoke: program says: /' "$RUN/out"

# What each message must become in each file, as hex; "(xx)*N" repeats.
# Every line is "INFO smoke NAME TEXT" CRLF, in the file's encoding.
messages=(
    # name  ANSI code page (932)            UTF-8
    "ascii  $(printf 'plain text' | xxd -p)  $(printf 'plain text' | xxd -p)"
    "mixed  955c8ea6.20.93fa967b8cea.20.b1  e8a1a8e7a4ba.20.e697a5e69cace8aa9e.20.efbdb1"
    "long   (955c)*300                      (e8a1a8)*300"
)
files=(
    # file    column of the table above
    "ansi.log 2"
    "utf8.log 3"
)

expand() { # "aa.(bbcc)*3" -> aabbccbbccbbcc
    local spec=${1//./} out="" unit count
    while [[ $spec =~ ^([0-9a-f]*)\(([0-9a-f]+)\)\*([0-9]+)(.*)$ ]]; do
        out+=${BASH_REMATCH[1]}; unit=${BASH_REMATCH[2]}; count=${BASH_REMATCH[3]}
        spec=${BASH_REMATCH[4]}
        while ((count-- > 0)); do out+=$unit; done
    done
    printf '%s' "$out$spec"
}

status=0
for f in "${files[@]}"; do
    read -r file column <<<"$f"
    want=""
    for m in "${messages[@]}"; do
        read -r -a cols <<<"$m"
        want+=$(printf 'INFO smoke %s ' "${cols[0]}" | xxd -p | tr -d '\n')
        want+=$(expand "${cols[column - 1]}")0d0a
    done
    if [[ ! -f $RUN/$file ]]; then
        echo "smoke: $file: missing"; status=1; continue
    fi
    got=$(xxd -p "$RUN/$file" | tr -d '\n')
    if [[ $got == "$want" ]]; then
        echo "smoke: $file: ok ($(wc -c <"$RUN/$file") bytes)"
    else
        echo "smoke: $file: wrong bytes"
        diff <(fold -w 64 <<<"$want") <(fold -w 64 <<<"$got") | sed 's/^/  /' | head -n 20
        status=1
    fi
done
[[ $status -eq 0 ]] || fail "log contents"
echo "smoke: PASS"
