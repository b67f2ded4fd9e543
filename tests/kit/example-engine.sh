#!/usr/bin/env bash
# The engine authors' kit as an author meets it: installed on its own, its headers each
# compiled alone, its example engine built with find_package from the installed kit only, put
# into the installed program's folder, checked by check-package.sh, and started by that
# program, which must create it, let it log through log4cxx, and end with its 0; the same
# again for the engine built by pkg-config. A build of the other bitness (or system) must be
# refused when it is configured.
#   example-engine.sh BUILD PROGRAM CXX OTHER_CXX [RUNNER...]
# CXX is the compiler an author uses for this program (for Windows a mingw-w64 one, given as an
# author would, without the project's toolchain file); OTHER_CXX one the kit must refuse.
set -euo pipefail
build=$1 program=$2 cxx=$3 other_cxx=$4
shift 4
runner=("$@")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../install/test-folders.sh"

make_work_folder
kit=$work/kit dest=$work/TaxLink
cmake --install "$build" --component TaxLinkKit --prefix "$kit" >/dev/null
cmake --install "$build" --prefix "$dest" >/dev/null
[ -f "$kit/lib/cmake/TaxLink/TaxLinkConfig.cmake" ] || fail "the kit has no CMake package"
grep -q 'add_library(TaxLink::utility STATIC IMPORTED)' "$kit/lib/cmake/TaxLink/TaxLinkTargets.cmake" ||
    fail "the kit's targets are not the exported ones"
[ ! -e "$dest/include" ] || fail "the runtime folder carries the kit's headers"

case $program in
*.exe)
    engine=AppRunEngine.dll
    cross=(-DCMAKE_SYSTEM_NAME=Windows)
    ;;
*)
    engine=libAppRunEngine.so
    cross=()
    ;;
esac

# Each header compiles with nothing but the kit's include folder: the installed list holds
# everything its headers include, and none reaches the launcher's own interfaces.
while IFS= read -r -d '' header; do
    relative=${header#"$kit/include/"}
    printf '#include "%s"\n' "$relative" |
        "$cxx" -std=c++17 -fsyntax-only -x c++ - -I"$kit/include" ||
        fail "$relative does not compile from the kit alone"
done < <(find "$kit/include" -path "$kit/include/log4cxx" -prune -o -name '*.h' -print0)
for internal in platform/Com.h platform/Native.h platform/Unix platform/Windows; do
    [ ! -e "$kit/include/$internal" ] || fail "the kit carries the launcher's own $internal"
done

# The worked example, from the installed kit alone.
example=$work/example-build
cmake -S "$kit/share/taxlink/example" -B "$example" -DCMAKE_PREFIX_PATH="$kit" \
    "${cross[@]}" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log" >&2; fail "the example does not configure against the kit"; }
cmake --build "$example" >"$work/build.log" 2>&1 ||
    { cat "$work/build.log" >&2; fail "the example does not build against the kit"; }
# The one export, by its plain name (on 32-bit Windows too).
[ "$(exports "$example/$engine")" = DllGetClassObject ] ||
    fail "the example engine exports $(exports "$example/$engine" | head -n 5 | tr '\n' ' '), not DllGetClassObject alone"
cp -f -- "$example/$engine" "$dest/$engine"
# The kit carries what its guide sends an author to: the guide itself, the package check and
# the probe for its platform, which create AppRun from the folder as the program does.
probe=$kit/bin/taxlink_probe
[[ $engine != *.dll ]] || probe=$probe.exe
for carried in engines.md bin/check-package.sh "${probe#"$kit/"}"; do
    [ -f "$kit/$carried" ] || fail "the kit does not carry $carried"
done
"$kit/bin/check-package.sh" "$dest" || fail "check-package.sh refuses the folder with the example engine"
TAXLINK_WINE=${runner[0]:-} "$kit/bin/check-package.sh" --probe "$probe" "$dest" >"$work/probe.log" 2>&1 ||
    { cat "$work/probe.log" >&2; fail "the kit's probe does not create AppRun from the folder"; }
grep -q "AppRun created" "$work/probe.log" || { cat "$work/probe.log" >&2; fail "the kit's probe did not say it created AppRun"; }

# The other bitness (or system) is refused when configured, and says why.
refused=$work/refused
if cmake -S "$kit/share/taxlink/example" -B "$refused" -DCMAKE_PREFIX_PATH="$kit" \
    -DCMAKE_SYSTEM_NAME="$([[ $other_cxx == *mingw32* ]] && echo Windows || echo Linux)" \
    -DCMAKE_CXX_COMPILER="$other_cxx" >"$work/refused.log" 2>&1; then
    fail "the kit accepts a build with $other_cxx"
fi
tr -s ' \n' ' ' <"$work/refused.log" | grep -q "this kit .* belongs to the .* program, but this build makes" ||
    { cat "$work/refused.log" >&2; fail "the refusal of $other_cxx does not say why"; }

# Today in era form as the engine writes it; the day may turn while the program runs.
era_today() {
    local year month day
    read -r year month day < <(date +'%Y %m %d')
    printf 'R%02d%s%s' $((10#$year - 2018)) "$month" "$day"
}
run_engine() {
    local before after code=0 log
    before=$(era_today)
    "${runner[@]}" "$dest/$program" "$1" || code=$?
    after=$(era_today)
    [ $code -eq 0 ] || fail "the program ended with $code under the $2 engine, not its 0"
    log=$(grep -rh -- "EraEngine: today is" "$documents/Talvo/SystemLog/TaxLink" || true)
    grep -q -e "today is $before" -e "today is $after" <<<"$log" ||
        fail "the $2 engine logged no era date $before: ${log:-nothing}"
    grep -q "EraEngine: the documents folder holds [0-9]* entries" \
        "$documents"/Talvo/SystemLog/TaxLink/*.txt ||
        fail "the $2 engine did not search its documents folder"
    rm -rf -- "$documents/Talvo"
}
use_own_documents "$work" "${runner[@]}" || fail "the documents folder could not be set"
run_engine "kit-example-$RANDOM" CMake

# The same engine by pkg-config, linked against the kit's log4cxx and not the system's.
case $engine in *.dll) link_library=liblog4cxx.dll.a ;; *) link_library=liblog4cxx.so ;; esac
PKG_CONFIG_PATH=$kit/lib/pkgconfig
export PKG_CONFIG_PATH
# shellcheck disable=SC2046
"$cxx" -std=c++17 -O2 -o "$work/$engine" "$kit/share/taxlink/example/EraEngine.cpp" \
    $(pkg-config --cflags --libs taxlink) $(pkg-config --variable=engine_ldflags taxlink) \
    -Wl,--trace >"$work/pkg-config.log" 2>&1 ||
    { cat "$work/pkg-config.log" >&2; fail "the example does not build by pkg-config"; }
taken=$(grep -F "$link_library" "$work/pkg-config.log" | head -n 1)
[ "$(readlink -f -- "$taken")" = "$(readlink -f -- "$kit/lib/$link_library")" ] ||
    fail "-llog4cxx did not take the kit's log4cxx: ${taken:-none}"
[ "$(exports "$work/$engine")" = DllGetClassObject ] ||
    fail "the pkg-config engine exports $(exports "$work/$engine" | head -n 5 | tr '\n' ' ')"
cp -f -- "$work/$engine" "$dest/$engine"
"$kit/bin/check-package.sh" "$dest" >/dev/null || fail "check-package.sh refuses the pkg-config engine"
run_engine "kit-pkg-config-$RANDOM" pkg-config
echo "kit: headers stand alone; the example built by find_package and by pkg-config ran under the installed program; $other_cxx refused"
