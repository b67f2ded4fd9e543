#!/usr/bin/env bash
# Builds the program with a packager's manifest (TAXLINK_MANIFEST) in a build folder of its own
# and runs it from a folder laid out as shipped: the engine is still created, and under Windows a
# class of another listed library is created by code in the process.
#   packaged-manifest.sh SOURCE BUILD ARCH PROGRAM [CMAKE-ARGS... --] [RUNNER...]
# ARCH is the manifest's architecture (amd64, x86) or "linux".
set -euo pipefail
source=$1 build=$2 arch=$3 program=$4
shift 4
args=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    args+=("$1")
    shift
done
[ $# -gt 0 ] && shift

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
manifest=$source/tests/manifest/packaged.manifest
cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAXLINK_BUILD_TESTS=OFF \
    -DTAXLINK_MANIFEST="$manifest" "${args[@]}" >"$build.configure.log" 2>&1 ||
    { cat "$build.configure.log" >&2; fail "configuring with the packager's manifest failed"; }
cmake --build "$build" -j4 --target TaxLink AppRunEngine SampleComponent >"$build.build.log" 2>&1 ||
    { tail -n 40 "$build.build.log" >&2; fail "building with the packager's manifest failed"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder=$work/TaxLink
mkdir -p "$folder"
cp -P "$build"/bin/* "$folder"/

# The embedded manifest is the packager's: it names the further library and the dependency.
grep -aq 'Talvo.SharedComponents' "$folder/$program" || fail "the program embeds another manifest"
grep -aq 'SampleComponent.dll' "$folder/$program" || fail "the program embeds another manifest"

start() {
    local record=$work/record.txt
    rm -f "$record"
    if [ "$arch" = linux ]; then
        HOME=$work/home XDG_CONFIG_HOME=$work/home/.config APPRUN_ENGINE_RECORD=$record \
            APPRUN_ENGINE_CREATE_SAMPLE=1 "$folder/$program" --exit-code=7 packaged
    else
        APPRUN_ENGINE_RECORD="Z:${record//\//\\}" APPRUN_ENGINE_CREATE_SAMPLE=1 \
            "$@" "$folder/$program" --exit-code=7 packaged
    fi
}

if [ "$arch" != linux ]; then
    # Without the private assembly Windows refuses to start the program at all.
    code=0
    start "$@" 2>/dev/null || code=$?
    [ $code -ne 7 ] || fail "the program ran without the private assembly it depends on"
    mkdir "$folder/Talvo.SharedComponents"
    sed "s/processorArchitecture=\"amd64\"/processorArchitecture=\"$arch\"/" \
        "$source/tests/manifest/Talvo.SharedComponents/Talvo.SharedComponents.manifest" \
        >"$folder/Talvo.SharedComponents/Talvo.SharedComponents.manifest"
fi

if [ "$arch" != linux ]; then
    # The packager's check reads the same manifest out of the image and passes the folder.
    "$source/scripts/check-package.sh" "$folder" || fail "check-package.sh refused the folder"
fi

code=0
start "$@" || code=$?
[ $code -eq 7 ] || fail "the program ended with $code, not the engine's 7"
grep -q 'commandLine=.* --exit-code=7 packaged' "$work/record.txt" ||
    fail "the engine was not created"
if [ "$arch" != linux ]; then
    grep -q '^sampleComponent=0x00000000$' "$work/record.txt" ||
        fail "the further library's class was not created: $(grep sampleComponent "$work/record.txt")"
fi
echo "packaged manifest: engine created$([ "$arch" = linux ] || echo ", SampleComponent created")"
