#!/usr/bin/env bash
# Installs the build into a fresh folder and runs the installed program end to end.
#   install-and-run.sh BUILD EXPECTED CXX PROGRAM [RUNNER...]
# EXPECTED lists every path the folder must hold, and nothing else may be there. CXX compiles a
# file against the installed contract. RUNNER starts a Windows program under wine. The program
# logs under a documents folder of the test's own, on either platform.
set -euo pipefail
build=$1 expected=$2 cxx=$3 program=$4
shift 4
runner=("$@")

work=$(mktemp -d)
restore=()
cleanup() {
    ((${#restore[@]} == 0)) || "${restore[@]}" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
dest=$work/TaxLink
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$dest" >/dev/null

(cd "$dest" && find . -mindepth 1 \( -type f -o -type l \) | sed 's#^\./##' | LC_ALL=C sort) \
    >"$work/found"
LC_ALL=C sort "$expected" >"$work/wanted"
diff -u "$work/wanted" "$work/found" || fail "the installed folder holds other files than listed"

case $program in
*.exe) ;;
*)
    # The program and the engine look for their libraries in their own folder only.
    for image in "$dest/$program" "$dest/libAppRunEngine.so"; do
        paths=$(readelf -d "$image" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p')
        [ "$paths" = '$ORIGIN' ] || fail "$image searches '$paths' for its libraries"
    done
    # The version, read without starting the program.
    readelf -p .note.taxlink.version "$dest/$program" | grep -q ' 1\.0\.0\.0$' ||
        fail "$program carries no version note 1.0.0.0"
    ;;
esac

# An engine's author builds against the installed contract alone.
printf '#include "contract/AppRunContract.h"\nstatic_assert(sizeof(taxlink::Guid) == 16, "");\n' \
    >"$work/engine.cpp"
"$cxx" -std=c++17 -fsyntax-only -I "$dest/include" "$work/engine.cpp" ||
    fail "the installed contract does not compile on its own"

mark="installed-$RANDOM$RANDOM"
record=$work/record.txt
# The Windows program sees the Unix folders through drive Z.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
case $program in
*.exe)
    # The documents folder is set where the program looks it up (how wine laid out the prefix
    # does not matter), and put back however the test ends.
    documents=$work/Documents
    mkdir -p "$documents"
    key='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
    saved=$work/shell-folders.reg
    if "${runner[@]}" reg.exe export "$key" "$(windows_path "$saved")" /y >/dev/null 2>&1; then
        restore=("${runner[@]}" reg.exe import "$(windows_path "$saved")")
    else
        restore=("${runner[@]}" reg.exe delete "$key" /v Personal /f)
    fi
    "${runner[@]}" reg.exe add "$key" /v Personal /t REG_EXPAND_SZ \
        /d "$(windows_path "$documents")" /f >/dev/null ||
        fail "the documents folder could not be set"
    export APPRUN_ENGINE_RECORD=$(windows_path "$record")
    ;;
*)
    export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
    mkdir -p "$HOME"
    documents=$HOME/Documents
    export APPRUN_ENGINE_RECORD=$record
    ;;
esac
logroot=$documents/Talvo/SystemLog

set +e
"${runner[@]}" "$dest/$program" --exit-code=7 "$mark"
code=$?
set -e
[ $code -eq 7 ] || fail "the installed program ended with $code, not the engine's 7"
[ -f "$record" ] || fail "the engine left no record: it was not created"
grep -q "commandLine=.*$mark" "$record" || fail "the engine did not receive the command line"
grep -rqs -- "$mark" "$logroot/TaxLink" || fail "no log record of the run under $logroot/TaxLink"
echo "installed into $dest: $(wc -l <"$work/found") files; engine created, log written, exit code 7"
