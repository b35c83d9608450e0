#!/usr/bin/env bash
# The engine's day figures beside a reference engine measured in the same run: the sun's rise,
# transit and set, the moon's, and the lunar day record, per local day over a year at four places
# (bench/astronomy/day_events_bench.cpp), against the same days computed by astronomy-engine under
# node (bench/astronomy/reference_day_events.mjs; installed from npm into build/bench-reference on
# first use). Both run on two cores (taskset -c 0,1), taking turns, five times; the medians of CPU
# time per day are printed with their ratio, beside the ratio asked for: the sun's day in 0.10 of the
# reference's time, the moon's in 0.20 and the lunar record in 0.10. With a second benchmark binary
# (built from an earlier engine), that engine is measured in the same turns and the speed-up printed.
# Exits 1 when a ratio misses its goal.
#   scripts/bench-engine.sh [path/to/tarvo_astronomy_bench] [path/to/earlier/tarvo_astronomy_bench]
set -euo pipefail
cd "$(dirname "$0")/.."

readonly REFERENCE_PACKAGE=astronomy-engine@2.1.19
bench=$(realpath "${1:-build/bench/astronomy/tarvo_astronomy_bench}")
[ -x "$bench" ] || { echo "bench-engine: no benchmark at $bench (ninja -C build tarvo_astronomy_bench)" >&2; exit 1; }
earlier=""
if [ -n "${2:-}" ]; then
  earlier=$(realpath "$2")
  [ -x "$earlier" ] || { echo "bench-engine: no earlier benchmark at $2" >&2; exit 1; }
fi
command -v node >/dev/null || { echo "bench-engine: the reference needs node (apt-get install nodejs npm)" >&2; exit 1; }
reference_dir=${TARVO_REFERENCE_DIR:-build/bench-reference}
reference="$reference_dir/node_modules/astronomy-engine"
if [ ! -e "$reference/package.json" ]; then
  mkdir -p "$reference_dir"
  npm install --silent --no-audit --no-fund --prefix "$reference_dir" "$REFERENCE_PACKAGE" >&2 ||
    { echo "bench-engine: $REFERENCE_PACKAGE could not be installed from npm" >&2; exit 1; }
fi
reference=$(realpath "$reference")

readonly FILTER='BM_Day(SunRiseTransitSet|MoonRiseTransitSet|LunarRecord)$'
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# One repetition at a time, the engines taking turns, so that all see the same load.
run() {
  taskset -c 0,1 "$1" --benchmark_filter="$FILTER" --benchmark_format=json >"$2" 2>/dev/null
}
for i in 1 2 3 4 5; do
  run "$bench" "$out/now.$i.json"
  taskset -c 0,1 node bench/astronomy/reference_day_events.mjs "$reference" 0.5 >"$out/reference.$i.json"
  [ -z "$earlier" ] || run "$earlier" "$out/earlier.$i.json"
done

python3 - "$out" "$earlier" <<'PY'
import glob, json, statistics, sys

GOALS = {  # benchmark: (what, share of the reference's time asked for)
    "BM_DaySunRiseTransitSet": ("sun day", 0.10),
    "BM_DayMoonRiseTransitSet": ("moon day", 0.20),
    "BM_DayLunarRecord": ("lunar day record", 0.10),
}

def medians(prefix):
    runs = {}
    for path in sorted(glob.glob(prefix + ".*.json")):
        for b in json.load(open(path))["benchmarks"]:
            runs.setdefault(b["name"], []).append(b["per_day"])
    return {name: statistics.median(v) for name, v in runs.items()}

def reference_medians(prefix):
    runs = {}
    for path in sorted(glob.glob(prefix + ".*.json")):
        for name, per_day in json.load(open(path)).items():
            runs.setdefault(name, []).append(per_day)
    return {name: statistics.median(v) for name, v in runs.items()}

now = medians(sys.argv[1] + "/now")
reference = reference_medians(sys.argv[1] + "/reference")
earlier = medians(sys.argv[1] + "/earlier") if sys.argv[2] else None
missed = 0
print(f"{'':18} {'tarvo':>9} {'reference':>10} {'ratio':>7} {'goal':>6}" + (f" {'earlier':>9} {'speed-up':>9}" if earlier else "")
      + "   (us of CPU per day; reference: astronomy-engine under node, same run)")
for name, (what, goal) in GOALS.items():
    ours, theirs = now[name] * 1e6, reference[name] * 1e6
    ratio = ours / theirs
    ok = ratio <= goal
    missed += not ok
    line = f"{what:18} {ours:9.3f} {theirs:10.3f} {ratio:7.4f} {goal:6.2f}"
    if earlier:
        line += f" {earlier[name] * 1e6:9.3f} {earlier[name] * 1e6 / ours:8.2f}x"
    print(line + f"   {'met' if ok else 'MISSED'}")
sys.exit(1 if missed else 0)
PY
