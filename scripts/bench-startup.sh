#!/usr/bin/env bash
# Times a whole start (process start, logging set-up, engine, exit) of the launcher against a
# baseline that configures log4cxx from an existing copy of the same properties file and calls
# the same engine. Medians of many runs, and their ratio.
#   scripts/bench-startup.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-500}

scripts/setup.sh
if ! command -v hyperfine >/dev/null; then
    apt-get install -y -qq hyperfine >/dev/null
fi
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
hyperfine -N --warmup 50 --runs "$runs" --export-json "$home/times.json" \
    -n launcher "${pin[*]} $bin/TaxLink" \
    -n baseline "${pin[*]} $bin/StartupBaseline $home/baseline.ini"
python3 - "$home/times.json" <<'PY'
import json, sys
results = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
launcher, baseline = results["launcher"], results["baseline"]
print(f"median launcher {launcher * 1e3:.3f} ms, baseline {baseline * 1e3:.3f} ms, "
      f"ratio {launcher / baseline:.3f}")
PY
