#!/usr/bin/env bash
# scripts/check-package.sh on a freshly installed folder, as it is and with each fault made in it
# that keeps an engine from loading, one row a case.
#   check-package-test.sh CHECKER BUILD PACKAGED-MANIFEST ASSEMBLY-FOLDER CXX [PROBE [WINE]]
# CXX (the build's compiler) makes the odd libraries some rows need. PROBE: the rows marked
# "probe" also create AppRun with the build's probe (under the build's WINE for Windows).
set -euo pipefail
checker=$(cd "$(dirname "$1")" && pwd)/$(basename "$1") build=$2 packaged=$3 assembly=$4 cxx=$5
probe=${6:-} wine=${7:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/installed" >/dev/null
if [ -f "$work/installed/TaxLink.exe" ]; then
    windows=1 engine=AppRunEngine.dll component=SampleComponent.dll product_engine=Ledger.dll
    suffix=.dll
else
    windows=0 engine=libAppRunEngine.so component=libSampleComponent.so product_engine=libLedger.so
    suffix=.so
fi
x86=0
[ $windows = 1 ] && [ "$(od -An -tx1 -j$(($(od -An -tu4 -j60 -N4 "$work/installed/TaxLink.exe" | tr -d ' \n') + 4)) -N2 "$work/installed/TaxLink.exe" | tr -d ' \n')" = 4c01 ] && x86=1

# Libraries made for the rows: built as an engine's author might, wrongly.
odd=$work/odd
mkdir -p "$odd"
compile() {
    local out=$1 source=$2
    shift 2
    printf '%s\n' "$source" >"$odd/source.cpp"
    "$cxx" -shared -fPIC -o "$odd/$out" "$odd/source.cpp" "$@" 2>"$odd/compile.log" ||
        { cat "$odd/compile.log" >&2; echo "FAIL: cannot make $out" >&2; exit 1; }
}
# Loadable by itself: only the 32-bit mingw's libgcc would otherwise be missing.
static_runtime=()
[ $windows = 0 ] || static_runtime=(-static-libgcc)
compile no-export$suffix 'extern "C" int SomethingElse() { return 1; }' "${static_runtime[@]}"
if [ $windows = 1 ]; then
    # mingw's default link: the C++ runtime as DLLs that the folder does not have.
    compile needs-runtime.dll '#include <iostream>
#include <stdexcept>
extern "C" __declspec(dllexport) long DllGetClassObject(const void*, const void*, void** p) {
    try { if (!p) throw std::runtime_error("no pointer"); } catch (const std::exception& e) { std::cout << e.what(); }
    *p = nullptr; return 0; }'
    # No DllGetClassObject of its own (no extern "C"), linked as CMake links by default: the
    # .def exports OLEAUT32's import.
    if [ $x86 = 0 ]; then
        printf 'EXPORTS\n    DllGetClassObject PRIVATE\n' >"$odd/engine.def"
        compile lent-export.dll 'long DllGetClassObject(const void*, const void*, void** p) { *p = nullptr; return 0; }' \
            "$odd/engine.def" -static -loleaut32
    fi
    if [ $x86 = 1 ]; then
        # __stdcall without a .def file: exported as DllGetClassObject@12.
        compile decorated.dll 'extern "C" __declspec(dllexport) long __stdcall DllGetClassObject(const void*, const void*, void** p) { *p = nullptr; return 0; }' -static
    fi
else
    compile libHelper.so 'extern "C" int Helper() { return 2; }'
    compile needs-helper.so 'extern "C" int Helper();
extern "C" long DllGetClassObject(const void*, const void*, void** p) { *p = nullptr; return Helper(); }' \
        -Wl,--no-as-needed -L"$odd" -lHelper
fi

# The engine's machine field set to `machine` (a PE or ELF value, as hex bytes in file order).
set_machine() {
    local file=$1 pe_machine=$2 elf_machine=$3
    if [ $windows = 1 ]; then
        local pe
        pe=$(od -An -tu4 -j60 -N4 "$file" | tr -d ' \n')
        printf "$pe_machine" | dd of="$file" bs=1 seek=$((pe + 4)) conv=notrunc status=none
    else
        printf "$elf_machine" | dd of="$file" bs=1 seek=18 conv=notrunc status=none
    fi
}
other_bitness() {
    local file=$1/$engine
    if [ $windows = 1 ]; then
        if [ $x86 = 1 ]; then set_machine "$file" '\x64\x86' ''; else set_machine "$file" '\x4c\x01' ''; fi
    else
        printf '\x01' | dd of="$file" bs=1 seek=4 conv=notrunc status=none
        set_machine "$file" '' '\x03\x00'
    fi
}
# The spoilers: each takes the folder.
no_engine() { rm -f "$1/$engine"; }
no_log4cxx() { rm -f "$1"/liblog4cxx.*; }
with_component() { cp "$build/bin/$component" "$1/" && cp "$1/$engine" "$1/$product_engine"; }
with_assembly() { cp -r "$assembly" "$1/"; }
packaged_complete() { with_component "$1" && with_assembly "$1"; }
engine_is() { cp "$odd/$2" "$1/$engine"; }
engine_without_export() { engine_is "$1" no-export$suffix; }
engine_needing_runtime() { engine_is "$1" needs-runtime.dll; }
engine_decorated() { engine_is "$1" decorated.dll; }
engine_lending_its_export() { engine_is "$1" lent-export.dll; }
engine_needing_helper() { engine_is "$1" needs-helper.so; }
# The engine a link to an ARM library outside the folder.
engine_links_outside() {
    mkdir -p "$work/outside"
    cp "$1/$engine" "$work/outside/$engine"
    set_machine "$work/outside/$engine" '\x64\xaa' '\xb7\x00'
    rm -f "$1/$engine"
    ln -s "$work/outside/$engine" "$1/$engine"
}
dangling_log4cxx_no_apr() { rm -f "$1"/liblog4cxx.so.*.* "$1"/libapr-1.so* "$1"/libaprutil-1.so*; }
no_apr() { rm -f "$1"/libapr-1.so*; }
huge_sparse_library() { truncate -s 3G "$1/Huge$suffix"; }
# The program grown to 3 GB of zeros after its image: still the same program.
huge_sparse_program() { truncate -s 3G "$1/TaxLink$([ $windows = 0 ] || echo .exe)"; }

# name | spoiler | manifest to check against ("" for the program's) | what the checker must say
# (an extended regular expression; "" when the folder must pass, "ok:REGEX" when it must pass
# saying that) | folder name ("" for the row's name) | "probe" to create AppRun too,
# "translated" to check under a locale whose tools print translated headings
nl=$'\n'
cases=(
    "as-installed||||"
    "folder-name-with-a-line-break||||odd${nl}name${nl}with line breaks"
    "folder-name-with-spaces||||name with  spaces"
    "relative-folder-starting-with-a-dash||||-dash"
    "engine-missing|no_engine||listed in the manifest but.* missing|"
    "log4cxx-missing|no_log4cxx||log4cxx|"
    "engine-of-the-other-bitness|other_bitness||image beside a|"
    "listed-component-missing|with_assembly|$packaged|SampleComponent.dll is listed in the manifest|"
    "packaged-complete|packaged_complete|$packaged||"
    "engine-without-DllGetClassObject|engine_without_export||$engine does not export DllGetClassObject|"
    "engine-a-link-to-an-ARM-library-outside|engine_links_outside||$engine is a link to .* outside the folder.*|"
    "engine-a-link-to-an-ARM-library-outside-machine|engine_links_outside||$engine is a aarch64 image beside|"
    "huge-sparse-library-not-read-whole|huge_sparse_library||Huge$suffix is not a library image|"
    "huge-sparse-program-not-read-whole|huge_sparse_program|||"
    "as-installed-under-a-translated-locale|||||translated"
    "engine-without-DllGetClassObject-under-a-translated-locale|engine_without_export||$engine does not export DllGetClassObject||translated"
)
if [ $windows = 1 ]; then
    cases+=(
        "private-assembly-missing|with_component|$packaged|private assembly Talvo.SharedComponents|"
        "engine-needing-the-C++-runtime-DLLs|engine_needing_runtime||$engine needs libstdc\+\+-6\.dll, which is neither|"
        "engine-needing-libgcc|engine_needing_runtime||$engine needs libgcc_s_[a-z0-9]+-1\.dll|"
    )
    # On 32-bit Windows the import's name is decorated, and such an engine does not link at all.
    [ $x86 = 1 ] || cases+=(
        "engine-exporting-OLEAUT32s-DllGetClassObject|engine_lending_its_export||$engine exports the DllGetClassObject it imports from OLEAUT32\.dll|"
    )
    if [ $x86 = 1 ]; then
        cases+=(
            "engine-exporting-a-decorated-name|engine_decorated||only by its decorated name _?DllGetClassObject@12|"
            "engine-exporting-a-decorated-name-under-a-translated-locale|engine_decorated||only by its decorated name _?DllGetClassObject@12||translated"
        )
    fi
    if [ -n "$probe" ]; then
        # What creating AppRun says, as the program would meet it.
        cases+=(
            "probe-log4cxx-missing|no_log4cxx||AppRun not created: 0x[0-9A-F]{8} \\(.+\\).*||probe"
            "probe-log4cxx-missing-names-the-error|no_log4cxx||$engine does not load: error 126 \\(||probe"
            "probe-engine-of-the-other-bitness|other_bitness||$engine does not load: error 193 \\(||probe"
            "probe-engine-without-DllGetClassObject|engine_without_export||$engine loads but does not export DllGetClassObject||probe"
            "probe-engine-missing|no_engine||AppRun not created: 0x[0-9A-F]{8}||probe"
        )
    fi
else
    cases+=(
        "engine-needing-an-absent-library|engine_needing_helper||$engine needs libHelper\.so, which is neither|"
        "log4cxx-a-dangling-link|dangling_log4cxx_no_apr||liblog4cxx\.so\.15 is a link to liblog4cxx\.so\.15\.0\.0, which does not exist|"
        "apr-missing-with-log4cxx|dangling_log4cxx_no_apr||libapr-1\.so\.0 .*missing|"
        "aprutil-missing-with-log4cxx|dangling_log4cxx_no_apr||libaprutil-1\.so\.0 .*missing|"
        "apr-missing|no_apr||liblog4cxx\.so\.15 needs libapr-1\.so\.0, which is missing|"
    )
    if [ -n "$probe" ]; then
        # What creating AppRun says, and the dynamic loader's own words.
        cases+=(
            "probe-engine-needing-an-absent-library|engine_needing_helper||AppRun not created: 0x8007007E: .*missing||probe"
            "probe-engine-needing-an-absent-library-names-it|engine_needing_helper||$engine does not load: libHelper\.so: cannot open shared object file||probe"
            "probe-engine-of-the-other-bitness|other_bitness||AppRun not created: 0x800700C1||probe"
            "probe-engine-without-DllGetClassObject|engine_without_export||$engine loads but does not export DllGetClassObject||probe"
            "probe-engine-missing|no_engine||AppRun not created: 0x8007007E||probe"
        )
    fi
fi
[ -z "$probe" ] || cases+=("probe-creates-AppRun|||ok:AppRun created \\(0x00000000\\)||probe")

failed=0
index=0
for entry in "${cases[@]}"; do
    IFS='|' read -r -d '' name spoil manifest expected folder_name options <<<"$entry" || true
    folder_name=${folder_name%$'\n'} options=${options%$'\n'}
    probing=() locale=()
    [ "$options" != probe ] || probing=(--probe "$probe")
    # The user's own language: binutils prints its headings translated there.
    [ "$options" != translated ] || locale=(LC_ALL=ja_JP.UTF-8 LANGUAGE=ja)
    index=$((index + 1))
    mkdir -p "$work/$index"
    f=$work/$index/${folder_name:-$name}
    cp -a "$work/installed" "$f"
    [ -z "$spoil" ] || "$spoil" "$f"
    code=0 ok=1
    # A relative folder, named as it is, from where it lies; no more than a gigabyte of memory
    # (wine, which the probe rows start, reserves more address space than that) and 60 seconds
    # for any row.
    memory=1048576
    [ "$options" != probe ] || memory=unlimited
    (cd "$work/$index" && ulimit -v $memory &&
        env "${locale[@]}" "TAXLINK_WINE=$wine" timeout 60 "$checker" "${probing[@]}" "${folder_name:-$name}" \
            ${manifest:+"$manifest"}) >"$work/out" 2>&1 || code=$?
    if [ -z "$expected" ] || [[ $expected == ok:* ]]; then
        if [ $code -ne 0 ]; then
            echo "FAIL $name: refused a good folder:" && cat "$work/out"
            ok=0
        elif [ -n "$expected" ] && ! grep -Eq -- "${expected#ok:}" "$work/out"; then
            echo "FAIL $name: expected /${expected#ok:}/:" && cat "$work/out"
            ok=0
        fi
    elif [ $code -ne 1 ] || ! grep -Eq -- "$expected" "$work/out"; then
        echo "FAIL $name: expected exit 1 and /$expected/, got $code:" && cat "$work/out"
        ok=0
    fi
    if [ $ok = 1 ]; then echo "ok $name: $(grep -v 'not ready to ship' "$work/out" | head -n 1)"; else failed=1; fi
    rm -rf "$work/outside"
done
exit $failed
