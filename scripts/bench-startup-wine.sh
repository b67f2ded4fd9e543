#!/usr/bin/env bash
# Times a whole start of the 64-bit Windows launcher under wine against the bare launcher
# (bench/BareLauncher.cpp built for Windows: locale, log4cxx from a copy of the same properties
# file, LoadLibrary and DllGetClassObject in an apartment). Release build, a prefix of its own
# with its wine server kept running, interleaved pairs (which goes first alternates) on two
# pinned cores; prints the median of the pairs' ratios with its quartiles and the medians of the
# times; then the peak resident memory of each program's wine process (/usr/bin/time), in pairs
# as well. Both run from stripped copies of the images, as the packages carry them.
#   scripts/bench-startup-wine.sh [pairs]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-200}
build=build/bench-windows-release

scripts/setup.sh
cmake --preset windows -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAXLINK_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target TaxLink BareLauncher AppRunEngine >/dev/null

work=$(mktemp -d "${BENCH_TMPDIR:-${TMPDIR:-/tmp}}/taxlink-wine-bench.XXXXXX")
export WINEPREFIX=$work/prefix HOME=$work/home WINEDEBUG=${WINEDEBUG:--all} LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
export WINELOADER=/usr/lib/wine/wine64
unset DISPLAY WAYLAND_DISPLAY
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
cmake/make-wineprefix.sh "$WINEPREFIX" "$HOME" "$work/prefix.stamp" "$WINELOADER"
wineserver -p # kept running between the starts, as on a desktop
bin=$PWD/$build/bin
"$WINELOADER" "$bin/TaxLink.exe" </dev/null >/dev/null 2>&1 # makes the folders and the file
cp "$HOME/Talvo/SystemLog/TaxLink.ini" "$work/baseline.ini"
ini=$("$WINELOADER" winepath.exe -w "$work/baseline.ini" 2>/dev/null | tr -d '\r')

# Both programs are timed and measured as the packages carry them: stripped copies of the
# images (wine reads an image whole, debug sections and all).
stripped=$work/stripped
mkdir -p "$stripped"
cp "$bin/TaxLink.exe" "$bin/BareLauncher.exe" "$bin"/*.dll "$stripped/"
for image in "$stripped"/*.exe "$stripped"/*.dll; do # as scripts/pack-folder.sh strips them
    x86_64-w64-mingw32-objcopy --strip-all --remove-section=.gnu_debuglink -- "$image"
done

pin=()
command -v taskset >/dev/null && pin=(taskset -c "${BENCH_CORES:-2,3}")
"${pin[@]}" python3 - "$runs" "$WINELOADER" "$stripped" "$ini" <<'PY'
import os, statistics, subprocess, sys, time
runs, loader, bin, ini = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
commands = {
    "launcher": [loader, os.path.join(bin, "TaxLink.exe")],
    "bare": [loader, os.path.join(bin, "BareLauncher.exe"), ini, "AppRunEngine.dll"],
}
failures = []

# The time of one start, or None when it failed (under wine a start now and then cannot open its
# apartment, with exit code 1): such a pair is run again, and the failures are counted.
def start(name):
    began = time.perf_counter()
    code = subprocess.run(commands[name], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, cwd=bin).returncode
    if code != 0:
        failures.append((name, code))
        if len(failures) > runs // 10:
            sys.exit(f"too many failed starts: {failures}")
        return None
    return time.perf_counter() - began

for name in commands:  # warm the caches
    for _ in range(5):
        start(name)
failures.clear()
times = {name: [] for name in commands}
names = list(commands)
for i in range(runs):
    while True:
        pair = {name: start(name) for name in (names if i % 2 == 0 else names[::-1])}
        if None not in pair.values():
            break
    for name, elapsed in pair.items():
        times[name].append(elapsed)

def quartiles(values):
    q = statistics.quantiles(values, n=4)
    return q[0], statistics.median(values), q[2]

for name in names:
    low, mid, high = quartiles(times[name])
    print(f"{name:9} median {mid * 1e3:.2f} ms (quartiles {low * 1e3:.2f}-{high * 1e3:.2f})")
low, mid, high = quartiles([l / b for l, b in zip(times["launcher"], times["bare"])])
print(f"launcher / bare: median of {runs} pair ratios {mid:.3f} (quartiles {low:.3f}-{high:.3f})")
if failures:
    print(f"failed starts, run again: {failures}")
PY

# Peak memory: /usr/bin/time's child is the wine process itself.
"${pin[@]}" python3 - "${BENCH_MEMORY_PAIRS:-40}" "$WINELOADER" "$stripped" "$ini" <<'PY'
import os, statistics, subprocess, sys, tempfile
runs, loader, folder, ini = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
commands = {
    "launcher": [loader, os.path.join(folder, "TaxLink.exe")],
    "bare": [loader, os.path.join(folder, "BareLauncher.exe"), ini, "AppRunEngine.dll"],
}

def peak(name):
    with tempfile.NamedTemporaryFile("r") as out:
        code = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out.name] + commands[name],
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, cwd=folder).returncode
        return int(out.read().split()[-1]) if code == 0 else None

peaks = {name: [] for name in commands}
for i in range(runs):
    for attempt in range(5):
        pair = {name: peak(name) for name in (list(commands) if i % 2 == 0 else list(commands)[::-1])}
        if None not in pair.values():
            break
    else:
        sys.exit("starts keep failing")
    for name, value in pair.items():
        peaks[name].append(value)
for name, values in peaks.items():
    print(f"{name:9} peak RSS median {statistics.median(values) / 1024:.2f} MB "
          f"(range {min(values) / 1024:.2f}-{max(values) / 1024:.2f})")
ratios = [l / b for l, b in zip(peaks["launcher"], peaks["bare"])]
q = statistics.quantiles(ratios, n=4)
print(f"peak RSS launcher / bare: median of {runs} pair ratios {statistics.median(ratios):.3f} "
      f"(quartiles {q[0]:.3f}-{q[2]:.3f})")
PY
