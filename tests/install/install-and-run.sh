#!/usr/bin/env bash
# Installs the build into a fresh folder and runs the installed program end to end.
#   install-and-run.sh BUILD EXPECTED CXX PROGRAM LOGROOT [RUNNER...]
# EXPECTED lists every path the folder must hold, and nothing else may be there. CXX compiles a
# file against the installed contract. LOGROOT is where the program logs ("" on Linux: the
# documents folder under the test's own HOME); RUNNER starts a Windows program under wine.
set -euo pipefail
build=$1 expected=$2 cxx=$3 program=$4 logroot=$5
shift 5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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
if [ -z "$logroot" ]; then
    export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
    mkdir -p "$HOME"
    logroot=$HOME/Documents/Talvo/SystemLog
    export APPRUN_ENGINE_RECORD=$record
else
    # The Windows program sees the Unix folders through drive Z.
    export APPRUN_ENGINE_RECORD="Z:${record//\//\\}"
fi

set +e
"$@" "$dest/$program" --exit-code=7 "$mark"
code=$?
set -e
[ $code -eq 7 ] || fail "the installed program ended with $code, not the engine's 7"
[ -f "$record" ] || fail "the engine left no record: it was not created"
grep -q "commandLine=.*$mark" "$record" || fail "the engine did not receive the command line"
grep -rqs -- "$mark" "$logroot/TaxLink" || fail "no log record of the run under $logroot/TaxLink"
echo "installed into $dest: $(wc -l <"$work/found") files; engine created, log written, exit code 7"
