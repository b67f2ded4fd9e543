#!/usr/bin/env bash
# scripts/check-package.sh on a freshly installed folder, as it is and with each fault made in it.
#   check-package-test.sh CHECKER BUILD PACKAGED-MANIFEST ASSEMBLY-FOLDER
set -euo pipefail
checker=$1 build=$2 packaged=$3 assembly=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/installed" >/dev/null
if [ -f "$work/installed/TaxLink.exe" ]; then
    windows=1 engine=AppRunEngine.dll component=SampleComponent.dll product_engine=Ledger.dll
else
    windows=0 engine=libAppRunEngine.so component=libSampleComponent.so product_engine=libLedger.so
fi

# The engine's machine field set to the other bitness.
other_bitness() {
    local file=$1/$engine
    if [ $windows = 1 ]; then
        local pe machine
        pe=$(od -An -tu4 -j60 -N4 "$file" | tr -d ' \n')
        machine=$(od -An -tx1 -j$((pe + 4)) -N2 "$file" | tr -d ' \n')
        if [ "$machine" = 6486 ]; then printf '\x4c\x01'; else printf '\x64\x86'; fi |
            dd of="$file" bs=1 seek=$((pe + 4)) conv=notrunc status=none
    else
        printf '\x01' | dd of="$file" bs=1 seek=4 conv=notrunc status=none
        printf '\x03\x00' | dd of="$file" bs=1 seek=18 conv=notrunc status=none
    fi
}
# The packaged manifest's libraries: the product's engine (the sample one under its name) and
# the sample component.
with_component() { cp "$build/bin/$component" "$1/" && cp "$1/$engine" "$1/$product_engine"; }
with_assembly() { cp -r "$assembly" "$1/"; }

# name | how the folder is spoilt | manifest to check against ("" for the program's) | what the
# checker must say ("" when the folder must pass)
cases=(
    "as-installed|||"
    "engine-missing|rm -f \$f/$engine||listed in the manifest but.* missing"
    "log4cxx-missing|rm -f \$f/liblog4cxx.*||log4cxx"
    "engine-of-the-other-bitness|other_bitness \$f||image beside a"
    "listed-component-missing|with_assembly \$f|$packaged|SampleComponent.dll is listed in the manifest"
    "packaged-complete|with_component \$f; with_assembly \$f|$packaged|"
)
if [ $windows = 1 ]; then
    cases+=("private-assembly-missing|with_component \$f|$packaged|private assembly Talvo.SharedComponents")
fi

failed=0
for entry in "${cases[@]}"; do
    IFS='|' read -r name spoil manifest expected _ <<<"$entry"
    f=$work/$name
    cp -a "$work/installed" "$f"
    [ -z "$spoil" ] || eval "$spoil"
    code=0 ok=1
    "$checker" "$f" ${manifest:+"$manifest"} >"$work/out" 2>&1 || code=$?
    if [ -z "$expected" ]; then
        if [ $code -ne 0 ]; then
            echo "FAIL $name: refused a good folder:" && cat "$work/out"
            ok=0
        fi
    elif [ $code -ne 1 ] || ! grep -Eq "$expected" "$work/out"; then
        echo "FAIL $name: expected exit 1 and /$expected/, got $code:" && cat "$work/out"
        ok=0
    fi
    if [ $ok = 1 ]; then echo "ok $name: $(head -n 1 "$work/out")"; else failed=1; fi
done
exit $failed
