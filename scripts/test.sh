#!/usr/bin/env bash
# Builds every preset and runs every test: natively on Linux (plain, and under the sanitizers),
# under wine for Windows.
# Installs what is missing first, so it works on a fresh Debian 12 machine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
# log4cxx for Windows, cross-built from Debian's sources once and reused while it is there.
scripts/windows-deps/build-log4cxx.sh "$PWD/build/windows-deps/prefix"

stop_wine() {
    if [ -d build/windows/wine/prefix ]; then
        WINEPREFIX="$PWD/build/windows/wine/prefix" wineserver -k 2>/dev/null || true
    fi
}
trap stop_wine EXIT

# The presets in the order they run; each is a configure, build and test preset of that name.
presets=(
    linux
    linux-sanitize
    windows
)

status=0
for preset in "${presets[@]}"; do
    echo "== $preset: configure and build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    echo "== $preset: test"
    ctest --preset "$preset" || status=1
done
exit $status
