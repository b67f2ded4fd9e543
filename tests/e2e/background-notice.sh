#!/usr/bin/env bash
# The Linux fatal notice of a program started in the background of a shell with job control, on
# a terminal of its own and with no graphical session: the terminal belongs to the foreground
# job, so the notice goes to stderr and the program ends with -1 (255) at once; it must never be
# stopped for reading the terminal ("Stopped (tty input)").
#   background-notice.sh BIN_DIR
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

# `script` gives the shell a terminal; `set -m` gives it job control, so the program's job has
# a process group of its own that is not the terminal's foreground one. A stopped job is
# reported, then killed, so that nothing is left behind.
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
grep -q 'status=255' "$work/out.txt" || fail "the program did not end with -1 (255): $(cat "$work/out.txt")"
! grep -q 'still there' "$work/out.txt" || fail "the program was stopped: $(cat "$work/out.txt")"
grep -q 'AppRunオブジェクトの作成に失敗しました。' "$work/stderr.txt" ||
    fail "no notice on stderr: $(cat "$work/stderr.txt")"
! grep -q 'Enter' "$work/out.txt" || fail "the notice went to the terminal: $(cat "$work/out.txt")"
echo "background notice checked: on stderr, exit code -1, never stopped"
