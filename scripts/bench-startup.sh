#!/usr/bin/env bash
# Times a whole start (process start, logging set-up, engine, exit) of the launcher against the
# bare launcher (bench/BareLauncher.cpp: locale, log4cxx from a copy of the same properties file,
# the engine by its path) and against StartupBaseline (the launcher's own course without the
# logging bootstrap); and the program installed as a package lays it out, beside the libraries it
# carries, against the bare launcher beside the same copies. Release build; each pair runs interleaved (which goes first
# alternates), since runs one after another follow the machine's load, on two pinned cores. Prints
# the median of the pairs' ratios with its quartiles, and the medians of the times; then the peak
# resident memory (/usr/bin/time) of stripped copies of the launcher and the bare launcher built
# as the packages carry them (the preset's build type), in pairs as well. Between the two, the
# system calls and instructions of one start of each, where strace and valgrind are installed.
#   scripts/bench-startup.sh [pairs]            BENCH_LOCALE=ja_JP.UTF-8 for another locale
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-500}
build=build/bench-release

scripts/setup.sh
cmake --preset linux -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target TaxLink StartupBaseline BareLauncher AppRunEngine >/dev/null
# The memory is that of the images the packages carry: built as the preset builds them for cpack
# (its own build type, not Release's -O3, whose larger code is more pages in memory), stripped.
packaged=build/bench-packaged
cmake --preset linux -B "$packaged" >/dev/null
cmake --build "$packaged" --target TaxLink BareLauncher AppRunEngine >/dev/null

home=$(mktemp -d "${BENCH_TMPDIR:-${TMPDIR:-/tmp}}/taxlink-bench.XXXXXX")
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config LC_ALL=${BENCH_LOCALE:-C.UTF-8}
bin=$PWD/$build/bin
# The program as a package lays it out: beside the libraries it carries, found by its $ORIGIN.
installed=$home/installed
cmake --install "$build" --prefix "$installed" >/dev/null
# Its bare launcher loads the same copies, so that neither of the two finds its libraries' pages
# warmer in the processor's caches, shared with the programs timed between them.
cp "$bin/BareLauncher" "$installed/"
patchelf --force-rpath --set-rpath '$ORIGIN' "$installed/BareLauncher"
# Images just written are timed once they are on the disk: a page under writeback stalls a start.
sync
"$bin/TaxLink" >/dev/null # makes the folders and the properties file
cp "$home/Documents/Talvo/SystemLog/TaxLink.ini" "$home/baseline.ini"

pin=()
command -v taskset >/dev/null && pin=(taskset -c "${BENCH_CORES:-2,3}")
"${pin[@]}" python3 - "$runs" <<PY
import statistics, subprocess, sys, time
runs = int(sys.argv[1])
commands = {
    "launcher": ["$bin/TaxLink"],
    "bare": ["$bin/BareLauncher", "$home/baseline.ini", "$bin/libAppRunEngine.so"],
    "baseline": ["$bin/StartupBaseline", "$home/baseline.ini"],
    "installed": ["$installed/TaxLink"],
    "installed-bare": ["$installed/BareLauncher", "$home/baseline.ini", "$installed/libAppRunEngine.so"],
}

def start(command):
    began = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - began

for command in commands.values():  # warm the caches
    for _ in range(20):
        start(command)
times = {name: [] for name in commands}
names = list(commands)
for i in range(runs):
    order = names[i % len(names):] + names[:i % len(names)]
    for name in order:
        times[name].append(start(commands[name]))

def quartiles(values):
    q = statistics.quantiles(values, n=4)
    return q[0], statistics.median(values), q[2]

for name in names:
    low, mid, high = quartiles(times[name])
    print(f"{name:14} median {mid * 1e3:.3f} ms (quartiles {low * 1e3:.3f}-{high * 1e3:.3f})")
for program, against in (("launcher", "bare"), ("launcher", "baseline"), ("installed", "installed-bare")):
    low, mid, high = quartiles([l / b for l, b in zip(times[program], times[against])])
    print(f"{program} / {against}: median of {runs} pair ratios {mid:.3f} (quartiles {low:.3f}-{high:.3f})")
PY

# What the difference is made of, where the tools are there: the system calls of one start
# (strace -f -c: all, failed) and its instructions (callgrind), the launcher's and the bare one's.
if command -v strace >/dev/null; then
    for name in launcher bare; do
        command=("$bin/TaxLink")
        [ "$name" = bare ] && command=("$bin/BareLauncher" "$home/baseline.ini" "$bin/libAppRunEngine.so")
        strace -f -c -o "$home/$name.calls" "${command[@]}" >/dev/null 2>&1
        awk -v name="$name" '$NF == "total" { print name ": " $4 " system calls, " (NF == 6 ? $5 : 0) " failed" }' "$home/$name.calls"
        if command -v valgrind >/dev/null; then
            # valgrind ends with a status of its own here (255 for a start that ends with 0):
            # only the count is read.
            { valgrind --tool=callgrind --callgrind-out-file="$home/$name.callgrind" "${command[@]}" 2>&1 >/dev/null || true; } |
                awk -v name="$name" '/refs:/ { print name ": " $NF " instructions" }'
        fi
    done
fi

stripped=$home/stripped
mkdir -p "$stripped"
cp "$packaged/bin/TaxLink" "$packaged/bin/BareLauncher" "$packaged/bin/libAppRunEngine.so" "$stripped/"
for image in "$stripped"/*; do # as scripts/pack-folder.sh strips them
    objcopy --strip-unneeded --remove-section=.comment --remove-section=.gnu_debuglink -- "$image"
done
"${pin[@]}" python3 - "${BENCH_MEMORY_PAIRS:-200}" <<PY
import statistics, subprocess, sys, tempfile
runs = int(sys.argv[1])
commands = {
    "launcher": ["$stripped/TaxLink"],
    "bare": ["$stripped/BareLauncher", "$home/baseline.ini", "$stripped/libAppRunEngine.so"],
}

def peak(command):
    with tempfile.NamedTemporaryFile("r") as out:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out.name] + command,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        return int(out.read().split()[-1])

peaks = {name: [] for name in commands}
for i in range(runs):
    for name in (list(commands) if i % 2 == 0 else list(commands)[::-1]):
        peaks[name].append(peak(commands[name]))
for name, values in peaks.items():
    print(f"{name:9} peak RSS median {statistics.median(values)} kB (range {min(values)}-{max(values)})")
ratios = [l / b for l, b in zip(peaks["launcher"], peaks["bare"])]
q = statistics.quantiles(ratios, n=4)
print(f"peak RSS launcher / bare: median of {runs} pair ratios {statistics.median(ratios):.3f} "
      f"(quartiles {q[0]:.3f}-{q[2]:.3f})")
PY
