#!/usr/bin/env bash
# The Windows fatal notice on a virtual display: starts the program without its engine, finds
# the box from inside the same wine session, checks its text and icon, takes a screenshot,
# presses OK, and checks that the program then ends with -1.
#   notice-under-xvfb.sh BIN_DIR WINEPREFIX WINEHOME SCREENSHOT WINE_LOADER
set -euo pipefail
bin=$1 screenshot=$4
export WINEPREFIX=$2 HOME=$3 WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
# The loader of the program's bitness, not the `wine` wrapper.
export WINELOADER=$5

if [ -z "${DISPLAY:-}" ]; then
    # Other processes of this prefix were started without a display; begin afresh with one.
    wineserver -k 2>/dev/null || true
    trap 'wineserver -k 2>/dev/null || true' EXIT
    exec xvfb-run -a -s "-screen 0 800x600x24" "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# No engine library beside it; the log4cxx library it is linked with is.
cp "$bin/TaxLink.exe" "$bin/liblog4cxx.dll" "$work/"

"$WINELOADER" "$work/TaxLink.exe" </dev/null >/dev/null 2>&1 &
launcher=$!

fail() {
    echo "FAIL: $*" >&2
    kill "$launcher" 2>/dev/null || true
    exit 1
}

"$WINELOADER" "$bin/NoticeProbe.exe" find 60 </dev/null >"$work/probe.out" 2>/dev/null ||
    fail "no message box appeared"
tr -d '\r' <"$work/probe.out" >"$work/probe.txt" # a Windows program writes CR LF
sleep 0.5 # let the box finish painting before the screenshot
import -window root "$screenshot"
"$WINELOADER" "$bin/NoticeProbe.exe" close </dev/null >/dev/null 2>&1 || fail "could not close the box"

set +e
wait "$launcher"
code=$?
set -e

cat "$work/probe.txt"
expected_text=$'AppRunオブジェクトの作成に失敗しました。\n処理を継続することができません。'
grep -qx 'icon=1' "$work/probe.txt" || fail "the box shows no icon"
grep -q '^caption=.' "$work/probe.txt" || fail "the box has no caption"
text=$(awk '/^text=/{sub(/^text=/,""); p=1} p' "$work/probe.txt")
[ "$text" = "$expected_text" ] || fail "the box says '$text'"
colours=$(convert "$screenshot" -format %k info:)
[ "$colours" -gt 8 ] || fail "the screenshot looks blank ($colours colours)"
[ "$code" -eq 255 ] || fail "the program ended with $code, not -1 (255)"
echo "notice checked: text, icon, screenshot ($colours colours) and exit code -1"
