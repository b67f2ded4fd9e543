#!/usr/bin/env bash
# The installed program says in the day's log why the engine did not load, or why Run broke
# off: with each fault made in a fresh install, one row a case, the start ends as before (the
# notice, -1 or the fault code) and the log holds exactly one ERROR record, which says what the
# row expects (an extended regular expression).
#   load-failure-records.sh SOURCE BUILD PROGRAM CXX [RUNNER...]
set -euo pipefail
source_dir=$1 build=$2 program=$3 cxx=$4
shift 4
runner=("$@")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/test-folders.sh"

make_work_folder
dest=$work/TaxLink
cmake --install "$build" --prefix "$dest" >/dev/null
use_own_documents "$work" "${runner[@]}" || fail "the documents folder could not be set"
x86=0
case $program in
*.exe)
    windows=1 engine=AppRunEngine.dll
    pe=$(od -An -tu4 -j60 -N4 "$dest/$program" | tr -d ' \n')
    [ "$(od -An -tx1 -j$((pe + 4)) -N2 "$dest/$program" | tr -d ' \n')" != 4c01 ] || x86=1
    ;;
*) windows=0 engine=libAppRunEngine.so ;;
esac

# Engines made wrongly, as an author might.
odd=$work/odd
mkdir -p "$odd"
compile() { # OUT SOURCE [FLAGS...]
    local out=$1 source=$2
    shift 2
    printf '%s\n' "$source" >"$odd/source.cpp"
    local link=(-shared -fPIC)
    [ $windows = 0 ] || link=(-shared)
    if [ $windows = 1 ] && [ -z "${without_def:-}" ]; then
        link=(-shared "$source_dir/kit/engine.def")
        [ $x86 = 0 ] || link+=(-Wl,--enable-stdcall-fixup,--kill-at)
    fi
    # Named as a library: mingw's driver gives a name without a suffix ".exe".
    "$cxx" -std=c++17 -I"$source_dir" -o "$odd/$out.lib" "$odd/source.cpp" "${link[@]}" "$@" \
        2>"$odd/compile.log" || { cat "$odd/compile.log" >&2; fail "cannot make $out"; }
}
runtime=()
[ $windows = 0 ] || runtime=(-static)
compile refuses 'extern "C" long DllGetClassObject(const void*, const void*, void** p) { *p = nullptr; return 0x80040111L; }' "${runtime[@]}"
compile throws '#include "contract/AppRunContract.h"
#include "contract/InProcessServer.h"
#include <stdexcept>
using namespace taxlink;
namespace {
class Throwing final : public CountedObject<Throwing, IAppRun, kIidIAppRun> {
  public:
    std::int32_t TAXLINK_COMCALL Run(Bstr, std::int32_t) override { throw std::runtime_error("the ledger is closed"); }
};
ClassFactory<Throwing> factory;
}
extern "C" HRESULT TAXLINK_COMCALL DllGetClassObject(REFCLSID c, REFIID i, void** o) { return ServeClassObject(c, kClsidAppRun, factory, i, o); }' "${runtime[@]}"
if [ $windows = 1 ]; then
    # mingw's default link: the C++ runtime as DLLs the program's folder does not have.
    compile needs-runtime '#include <iostream>
extern "C" long DllGetClassObject(const void*, const void*, void** p) { std::cout << "x"; *p = nullptr; return 0; }'
    needed='needs (libstdc\+\+-6|libgcc_s_[a-z0-9]+-1)\.dll, which is found neither beside the program'
    [ $x86 = 1 ] && other='is a 64-bit \(x86-64\) image beside a 32-bit \(x86\) program' ||
        other='is a 32-bit \(x86\) image beside a 64-bit \(x86-64\) program'
    missing="AppRunEngine\\.dll is missing from"
else
    g++ -shared -fPIC -o "$odd/libHelper.so" -x c++ - <<<'extern "C" int Helper() { return 2; }'
    compile needs-runtime 'extern "C" int Helper();
extern "C" long DllGetClassObject(const void*, const void*, void** p) { *p = nullptr; return Helper(); }' \
        -Wl,--no-as-needed -L"$odd" -lHelper
    needed='libHelper\.so: cannot open shared object file'
    other="libAppRunEngine\\.so is no shared library of this program's system and bitness"
    missing="libAppRunEngine\\.so is missing"
fi
without_def=1 compile no-export 'extern "C" int SomethingElse() { return 1; }' "${runtime[@]}"

# The spoilers: each takes the folder.
no_engine() { rm -f "$1/$engine"; }
engine_is() { cp "$odd/$1.lib" "$2/$engine"; } # NAME FOLDER
other_bitness() {
    local file=$1/$engine pe
    if [ $windows = 1 ]; then
        pe=$(od -An -tu4 -j60 -N4 "$file" | tr -d ' \n')
        if [ $x86 = 1 ]; then printf '\x64\x86'; else printf '\x4c\x01'; fi |
            dd of="$file" bs=1 seek=$((pe + 4)) conv=notrunc status=none
    else
        printf '\x01' | dd of="$file" bs=1 seek=4 conv=notrunc status=none
    fi
}
if [ $x86 = 1 ]; then
    # Each module of a 32-bit program unwinds with its own runtime: the engine's aborts.
    thrown="AppRun's Run ended with an abort"
else
    thrown="AppRun's Run let an exception out: the ledger is closed"
fi

# name | spoiler | exit status | what the one ERROR record says
created_not='AppRun could not be created: 0x[0-9A-F]{8} \(.+\): '
cases=(
    "engine-missing|no_engine|255|$created_not.*$missing"
    "engine-needing-an-absent-library|engine_is needs-runtime|255|$created_not.*$needed"
    "engine-of-the-other-bitness|other_bitness|255|$created_not.*$other"
    "engine-without-DllGetClassObject|engine_is no-export|255|$created_not.*does not export DllGetClassObject"
    "engine-refusing-the-class|engine_is refuses|255|${created_not}.*refused class \\{064F3C5B-4013-4F6B-8CC0-9F3232FA9BE8\\}"
    "run-throwing|engine_is throws|5|$thrown"
)
saved=$work/saved-engine
cp "$dest/$engine" "$saved"
for entry in "${cases[@]}"; do
    IFS='|' read -r name spoil status expected <<<"$entry"
    cp -f "$saved" "$dest/$engine"
    rm -rf -- "$documents/Talvo"
    $spoil "$dest"
    code=0
    "${runner[@]}" "$dest/$program" "$name" >"$work/out.log" 2>&1 || code=$?
    [ $code = "$status" ] || { cat "$work/out.log" >&2; fail "$name: the program ended with $code, not $status"; }
    records=$(cat "$documents"/Talvo/SystemLog/TaxLink/*.txt 2>/dev/null | grep -a '\[ERROR\]' || true)
    [ -n "$records" ] || fail "$name: the log holds no ERROR record"
    [ "$(wc -l <<<"$records")" = 1 ] || fail "$name: the log holds more than one ERROR record: $records"
    grep -Eq -- "$expected" <<<"$records" || fail "$name: the record does not say /$expected/: $records"
    echo "ok $name: $records"
done
echo "load failures: ${#cases[@]} cases, each with its one ERROR record"
