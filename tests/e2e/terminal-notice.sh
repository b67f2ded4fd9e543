#!/usr/bin/env bash
# The Linux fatal notice on a terminal (no graphical session): the two lines behind error marks,
# a wait for Enter, and exit code -1 (255) only after it.
#   terminal-notice.sh BIN_DIR
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$bin/TaxLink" "$work/" # alone: no engine library beside it
export HOME=$work XDG_CONFIG_HOME=$work/.config LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# `script` gives the program a terminal of its own. Without Enter it must still be waiting.
set +e
sleep 5 | timeout 2 script -qec "$work/TaxLink" /dev/null >"$work/waiting.txt"
waited=$?
(sleep 1; printf '\n') | timeout 20 script -qec "$work/TaxLink" /dev/null >"$work/out.txt"
code=$?
set -e
[ "$waited" -eq 124 ] || fail "the notice did not wait for Enter (ended with $waited)"
grep -q '✖ AppRunオブジェクトの作成に失敗しました。' "$work/out.txt" || fail "first line: $(cat "$work/out.txt")"
grep -q '✖ 処理を継続することができません。' "$work/out.txt" || fail "second line: $(cat "$work/out.txt")"
grep -q '\[Enter\]' "$work/out.txt" || fail "no prompt: $(cat "$work/out.txt")"
[ "$code" -eq 255 ] || fail "the program ended with $code, not -1 (255)"
echo "terminal notice checked: two marked lines, a wait for Enter, exit code -1"
