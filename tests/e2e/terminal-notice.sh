#!/usr/bin/env bash
# The Linux fatal notice on a terminal (no graphical session): the two lines behind error marks,
# a wait for Enter, and exit code -1 (255) only after it. With "background", the program is
# started as a background job of a shell with job control instead: the terminal belongs to the
# foreground job, so the notice goes to stderr and the program ends at once; it must never be
# stopped for reading the terminal ("Stopped (tty input)").
#   terminal-notice.sh BIN_DIR [background]
set -euo pipefail
bin=$1 mode=${2:-foreground}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$bin/TaxLink" "$work/" # alone: no engine library beside it
export HOME=$work XDG_CONFIG_HOME=$work/.config LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

if [ "$mode" = background ]; then
    # `script` gives the shell a terminal; `set -m` gives it job control, so the program's job
    # has a process group of its own that is not the terminal's foreground one. A stopped job
    # is reported, then killed, so that nothing is left behind.
    cat >"$work/shell.sh" <<'SHELL'
set -m
"$1/TaxLink" 2>"$1/stderr.txt" &
job=$!
wait "$job"
echo "status=$?"
if kill -0 "$job" 2>/dev/null; then
    echo "still there: $(ps -o stat= -p "$job")"
    kill -KILL "$job"
fi
SHELL
    set +e
    timeout 30 script -qec "bash --norc --noprofile $work/shell.sh $work" /dev/null </dev/null \
        >"$work/out.txt"
    ran=$?
    set -e
    [ "$ran" -eq 0 ] || fail "the shell did not finish ($ran): $(cat "$work/out.txt")"
    ! grep -q 'still there' "$work/out.txt" || fail "the program was stopped: $(cat "$work/out.txt")"
    grep -q 'status=255' "$work/out.txt" ||
        fail "the program did not end with -1 (255): $(cat "$work/out.txt")"
    grep -q '✖ AppRunオブジェクトの作成に失敗しました。' "$work/stderr.txt" ||
        fail "no notice on stderr: $(cat "$work/stderr.txt")"
    ! grep -q 'Enter' "$work/out.txt" || fail "the notice went to the terminal: $(cat "$work/out.txt")"
    echo "background notice checked: on stderr, exit code -1, never stopped"
    exit 0
fi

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
