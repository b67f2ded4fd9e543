#!/usr/bin/env bash
# Builds every preset and runs every test: natively on Linux (plain, and under the sanitizers),
# under wine for 64-bit and 32-bit Windows.
# Installs what is missing first, so it works on a fresh Debian 12 machine. Runs from wherever the
# checkout is, and checks on every run that no test relies on where that is or on the order the
# tests run in: each preset's tests run in a random order (its test preset's scheduleRandom), and
# the sanitized build sits at a long path with blanks and a folder name beyond ASCII (see
# CMakePresets.json).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
echo "== set-up done at ${SECONDS}s"
# log4cxx for Windows, cross-built from Debian's sources once per architecture and reused while
# it is there.
scripts/windows-deps/build-log4cxx.sh "$PWD/build/windows-deps/prefix"
scripts/windows-deps/build-log4cxx.sh --arch=i686 "$PWD/build/windows-deps/prefix-x86"
echo "== log4cxx for Windows done at ${SECONDS}s"

# The presets in the order they run; each is a workflow preset of that name (configure, build,
# test; its test preset runs the tests in a random order).
presets=(
    linux
    linux-sanitize
    windows
    windows-x86
)

# Every build folder that holds a wine prefix has a wine server to stop.
stop_wine() {
    local preset
    for preset in "${presets[@]}"; do
        if [ -d "build/$preset/wine/prefix" ]; then
            WINEPREFIX="$PWD/build/$preset/wine/prefix" wineserver -k 2>/dev/null || true
        fi
    done
}
trap stop_wine EXIT

status=0
for preset in "${presets[@]}"; do
    echo "== $preset: configure, build and test"
    cmake --workflow --preset "$preset" || status=1
    echo "== $preset: done at ${SECONDS}s"
done
exit $status
