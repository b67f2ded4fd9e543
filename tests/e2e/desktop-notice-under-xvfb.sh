#!/usr/bin/env bash
# The Linux fatal notice on a virtual display: starts the program without its engine, waits for
# the desktop's error dialog, takes a screenshot, presses OK, and checks that the program then
# ends with -1 (255), and only then. LOCALE is the program's locale environment, one
# VARIABLE=VALUE or "none" for no locale variable at all (default LC_ALL=C.UTF-8): the dialog
# must show in every one, also where the locale's code set cannot hold the Japanese text.
#   desktop-notice-under-xvfb.sh BIN_DIR SCREENSHOT [LOCALE]
set -euo pipefail
bin=$1 screenshot=$2 locale=${3:-LC_ALL=C.UTF-8}
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 800x600x24" "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$bin/TaxLink" "$work/" # alone: no engine library beside it
export HOME=$work XDG_CONFIG_HOME=$work/.config
unset LANG LANGUAGE $(env | sed -n 's/^\(LC_[A-Z_]*\)=.*/\1/p')
[ "$locale" = none ] || export "${locale?}"

setsid "$work/TaxLink" </dev/null >"$work/out.txt" 2>&1 &
launcher=$!

fail() {
    echo "FAIL: $*" >&2
    kill "$launcher" 2>/dev/null || true
    exit 1
}

window=$(timeout 30 xdotool search --sync --onlyvisible --class zenity | head -n 1) ||
    fail "no dialog appeared"
sleep 0.5 # let it finish painting
import -window root "$screenshot"
kill -0 "$launcher" 2>/dev/null || fail "the program did not wait for the dialog"
colours=$(convert "$screenshot" -format %k info:)
[ "$colours" -gt 8 ] || fail "the screenshot looks blank ($colours colours)"
xdotool windowfocus --sync "$window" key Return

set +e
timeout 30 tail --pid="$launcher" -f /dev/null
wait "$launcher"
code=$?
set -e
[ "$code" -eq 255 ] || fail "the program ended with $code, not -1 (255): $(cat "$work/out.txt")"
[ ! -s "$work/out.txt" ] || fail "the notice also went elsewhere: $(cat "$work/out.txt")"
echo "desktop notice checked: dialog, screenshot ($colours colours), wait, exit code -1"
