#!/usr/bin/env bash
# Times a whole start (process start, logging set-up, engine, exit) of the launcher against a
# baseline that sets the locale, configures log4cxx from an existing copy of the same properties
# file and calls the same engine. The two run in interleaved pairs (which goes first alternates),
# since runs one after another follow the machine's load; medians of many pairs, and their ratio.
#   scripts/bench-startup.sh [pairs]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-500}

scripts/setup.sh
cmake --preset linux >/dev/null
cmake --build --preset linux --target TaxLink StartupBaseline >/dev/null

home=$(mktemp -d "${BENCH_TMPDIR:-${TMPDIR:-/tmp}}/taxlink-bench.XXXXXX")
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config LC_ALL=${BENCH_LOCALE:-C.UTF-8}
bin=$PWD/build/linux/bin
"$bin/TaxLink" >/dev/null # makes the folders and the properties file
cp "$home/Documents/Talvo/SystemLog/TaxLink.ini" "$home/baseline.ini"

pin=()
command -v taskset >/dev/null && pin=(taskset -c 1)
python3 - "$runs" "${pin[@]}" -- "$bin/TaxLink" -- "$bin/StartupBaseline" "$home/baseline.ini" <<'PY'
import statistics, subprocess, sys, time
args = sys.argv[1:]
runs = int(args.pop(0))
first = args.index("--")
pin, rest = args[:first], args[first + 1:]
second = rest.index("--")
commands = {"launcher": pin + rest[:second], "baseline": pin + rest[second + 1:]}
times = {name: [] for name in commands}

def start(command):
    began = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - began

for name, command in commands.items():  # warm the caches
    for _ in range(20):
        start(command)
for i in range(runs):
    order = ["launcher", "baseline"] if i % 2 == 0 else ["baseline", "launcher"]
    for name in order:
        times[name].append(start(commands[name]))
launcher, baseline = statistics.median(times["launcher"]), statistics.median(times["baseline"])
ratios = sorted(l / b for l, b in zip(times["launcher"], times["baseline"]))
print(f"median launcher {launcher * 1e3:.3f} ms, baseline {baseline * 1e3:.3f} ms, "
      f"ratio {launcher / baseline:.3f} (median of the pairs' ratios {statistics.median(ratios):.3f})")
PY
