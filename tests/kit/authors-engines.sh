#!/usr/bin/env bash
# Engines as their authors write them from the kit's README, with the kit unpacked at a path
# with a blank and Japanese characters: the contract compiles as C and C++ (on Windows before and
# after <windows.h> and <objbase.h>); the C example builds in a C-only CMake project, by
# pkg-config with the README's command and by a bare compiler command, and runs under the
# installed program; an engine that includes <objbase.h> builds and runs; an engine without a
# DllGetClassObject of its own fails to link, through CMake and pkg-config, saying so; and a
# compiler of the other bitness (or system) is refused through pkg-config, saying so.
#   authors-engines.sh BUILD PROGRAM CC CXX OTHER_CXX [RUNNER...]
set -euo pipefail
build=$1 program=$2 cc=$3 cxx=$4 other_cxx=$5
shift 5
runner=("$@")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../install/test-folders.sh"

make_work_folder
kit="$work/キット と SDK/kit" dest=$work/TaxLink
cmake --install "$build" --component TaxLinkKit --prefix "$kit" >/dev/null
cmake --install "$build" --prefix "$dest" >/dev/null
case $program in
*.exe) engine=AppRunEngine.dll windows=1 cross=(-DCMAKE_SYSTEM_NAME=Windows) ;;
*) engine=libAppRunEngine.so windows=0 cross=() ;;
esac
use_own_documents "$work" "${runner[@]}" || fail "the documents folder could not be set"
# Out of any source tree, whose headers a quoted include would otherwise find first.
cd "$work"

# The contract as C (C99 and C11) and C++, alone and, on Windows, beside the system's headers in
# either order, with the export defined in the same source.
definition_c='HRESULT TAXLINK_COMCALL DllGetClassObject(REFCLSID c, REFIID i, void** o) { (void)c; (void)i; *o = 0; return TAXLINK_E_NOINTERFACE; }'
definition_cxx="extern \"C\" $definition_c"
preludes=("")
[ $windows = 0 ] || preludes+=("#include <windows.h>" "#include <objbase.h>" "#define WIN32_LEAN_AND_MEAN
#include <windows.h>")
for prelude in "${preludes[@]}"; do
    for order in before after; do
        [ -n "$prelude" ] || [ $order = before ] || continue
        for language in c99 c11 c++17; do
            if [ $language = c++17 ]; then compiler=$cxx definition=$definition_cxx x=c++; else compiler=$cc definition=$definition_c x=c; fi
            if [ $order = before ]; then source="$prelude
#include \"contract/AppRunContract.h\""; else source="#include \"contract/AppRunContract.h\"
$prelude"; fi
            printf '%s\n%s\n' "$source" "$definition" |
                "$compiler" -std=$language -Wall -Wextra -Wpedantic -Werror -fsyntax-only -x $x - -I"$kit/include" ||
                fail "the contract does not compile as $language ${prelude:+with '$prelude' $order it}"
        done
    done
done

# Runs the installed program with the engine in place; its exit code must be `wanted`.
run_engine() { # ENGINE-FILE WANTED WHAT
    local code=0
    cp -f -- "$1" "$dest/$engine"
    "${runner[@]}" "$dest/$program" ping || code=$?
    [ $code -eq "$2" ] || fail "the program ended with $code under the $3, not $2"
}

# The C example, in its C-only project.
cmake -S "$kit/share/taxlink/example-c" -B "$work/c-build" -DCMAKE_PREFIX_PATH="$kit" \
    "${cross[@]}" -DCMAKE_C_COMPILER="$cc" -DCMAKE_BUILD_TYPE=Release >"$work/c.log" 2>&1 ||
    { cat "$work/c.log" >&2; fail "the C example does not configure against the kit"; }
cmake --build "$work/c-build" >>"$work/c.log" 2>&1 ||
    { cat "$work/c.log" >&2; fail "the C example does not build against the kit"; }
[ "$(exports "$work/c-build/$engine")" = DllGetClassObject ] ||
    fail "the C engine exports $(exports "$work/c-build/$engine" | head -n 5 | tr '\n' ' ')"
run_engine "$work/c-build/$engine" 42 "C engine built by CMake"

# The README's own commands, run as they stand with this kit's path put in: by pkg-config
# (xargs takes the flags as pkg-config escapes them), and with a bare compiler command.
readme_block() { # the first sh block after the line matching $1
    awk -v start="$1" '$0 ~ start { on = 1 } on && /^```sh$/ { grab = 1; next } grab && /^```$/ { exit } grab { print }' "$kit/README.md"
}
readme=$work/readme
mkdir -p "$readme"
cp "$kit/share/taxlink/example/EraEngine.cpp" "$readme/Engine.cpp"
cp "$kit/share/taxlink/example-c/CEngine.c" "$readme/CEngine.c"
for block in '^## pkg-config' '^With a bare compiler command'; do
    commands=$(readme_block "$block")
    [ -n "$commands" ] || fail "the README has no commands after /$block/"
    commands=${commands//<this folder>/$kit}
    rm -f "$readme/$engine"
    (cd "$readme" && bash -euo pipefail -c "$commands") >"$work/readme.log" 2>&1 ||
        { printf '%s\n' "$commands" >&2; cat "$work/readme.log" >&2; fail "the README's commands after /$block/ fail"; }
    [ -f "$readme/$engine" ] || fail "the README's commands after /$block/ make no $engine"
    # The last command of each block builds the C engine.
    run_engine "$readme/$engine" 42 "C engine built by the README's commands after /$block/"
done
export PKG_CONFIG_PATH=$kit/lib/pkgconfig

# A C++ engine that uses COM itself: the system's headers and the contract in one source.
cat >"$work/ComEngine.cpp" <<'EOF'
#ifdef _WIN32
#include <windows.h>
#include <objbase.h>
#endif
#include "contract/AppRunContract.h"
#include "contract/InProcessServer.h"

using namespace taxlink;

namespace {
class ComRun final : public CountedObject<ComRun, IAppRun, kIidIAppRun> {
  public:
    std::int32_t TAXLINK_COMCALL Run(Bstr, std::int32_t) override {
#ifdef _WIN32
        void* memory = CoTaskMemAlloc(16); // the COM runtime, reached from the engine
        if (!memory)
            return 1;
        CoTaskMemFree(memory);
#endif
        return 33;
    }
};
ClassFactory<ComRun> factory;
} // namespace

extern "C" HRESULT TAXLINK_COMCALL DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    return ServeClassObject(clsid, kClsidAppRun, factory, iid, object);
}
EOF
pkg-config --cflags --libs taxlink taxlink-engine | xargs "$cxx" -std=c++17 -O2 -Wall -Wextra -Werror \
    -o "$work/com-$engine" "$work/ComEngine.cpp" $([ $windows = 0 ] || echo -lole32) >"$work/com.log" 2>&1 ||
    { cat "$work/com.log" >&2; fail "an engine including <objbase.h> does not build"; }
run_engine "$work/com-$engine" 33 "engine that includes <objbase.h>"

# Engines without a DllGetClassObject of their own: each fails to link, saying why, through
# CMake (whose Windows link adds OLEAUT32, which has one) and through pkg-config.
mistakes=(
    "old-signature-without-extern-C|#include \"contract/AppRunContract.h\"
taxlink::HResult DllGetClassObject(const taxlink::Guid&, const taxlink::Guid&, void** o) { *o = nullptr; return 0; }"
    "no-contract-no-extern-C|long DllGetClassObject(const void*, const void*, void** o) { *o = nullptr; return 0; }"
    "misspelt-name|#include \"contract/AppRunContract.h\"
extern \"C\" HRESULT TAXLINK_COMCALL DllGetClassObjekt(REFCLSID, REFIID, void** o) { *o = nullptr; return 0; }"
)
said='defines_no_DllGetClassObject|cannot export DllGetClassObject: symbol not defined'
mkdir -p "$work/mistakes"
{
    echo 'cmake_minimum_required(VERSION 3.16)'
    echo 'project(Mistakes LANGUAGES CXX)'
    echo 'find_package(TaxLink CONFIG REQUIRED)'
} >"$work/mistakes/CMakeLists.txt"
for case in "${mistakes[@]}"; do
    name=${case%%|*}
    printf '%s\n' "${case#*|}" >"$work/mistakes/$name.cpp"
    echo "taxlink_add_engine($name $name.cpp)" >>"$work/mistakes/CMakeLists.txt"
done
cmake -S "$work/mistakes" -B "$work/mistakes-build" -DCMAKE_PREFIX_PATH="$kit" "${cross[@]}" \
    -DCMAKE_CXX_COMPILER="$cxx" >"$work/mistakes.log" 2>&1 ||
    { cat "$work/mistakes.log" >&2; fail "the mistakes' project does not configure"; }
for case in "${mistakes[@]}"; do
    name=${case%%|*}
    if cmake --build "$work/mistakes-build" --target "$name" >"$work/$name.log" 2>&1; then
        fail "the $name engine links through CMake"
    fi
    grep -Eq "$said" "$work/$name.log" || { cat "$work/$name.log" >&2; fail "the $name engine's CMake link does not say why it fails"; }
    if pkg-config --cflags --libs taxlink taxlink-engine |
        xargs "$cxx" -std=c++17 -o "$work/$name-$engine" "$work/mistakes/$name.cpp" >"$work/$name-pkg.log" 2>&1; then
        fail "the $name engine links through pkg-config"
    fi
    grep -Eq "$said" "$work/$name-pkg.log" || { cat "$work/$name-pkg.log" >&2; fail "the $name engine's pkg-config link does not say why it fails"; }
done

# A compiler of the other bitness (or system) through pkg-config.
if pkg-config --cflags --libs taxlink taxlink-engine |
    xargs "$other_cxx" -std=c++17 -o "$work/other-$engine" "$kit/share/taxlink/example/EraEngine.cpp" >"$work/other.log" 2>&1; then
    fail "pkg-config's flags build an engine with $other_cxx"
fi
grep -q "this kit belongs to a program of another" "$work/other.log" ||
    { cat "$work/other.log" >&2; fail "the refusal of $other_cxx through pkg-config does not say why"; }
echo "authors' engines: the contract as C and C++, the C engine by CMake, pkg-config and a bare command, the <objbase.h> engine ran; ${#mistakes[@]} mistakes refused at link; $other_cxx refused"
