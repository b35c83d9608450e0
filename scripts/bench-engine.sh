#!/usr/bin/env bash
# The engine's day figures beside their goals: the sun's rise, transit and set, the moon's, and the
# lunar day record, per local day over a year at four places (bench/astronomy/day_events_bench.cpp),
# on two cores (taskset -c 0,1), median of five runs of CPU time.
# The goals are speed-ups over the engine before its rise and set search reused its culminations:
# the sun's day 1.46, the moon's 1.27 and the lunar record 1.07 times faster. That engine is
# measured in the same run when a benchmark binary built from it is given; otherwise the figures
# the benchmark carries (measured on the development machine) stand in for it.
# Exits 1 when a figure misses its goal.
#   scripts/bench-engine.sh [path/to/tarvo_astronomy_bench] [path/to/earlier/tarvo_astronomy_bench]
set -euo pipefail
cd "$(dirname "$0")/.."

bench=$(realpath "${1:-build/bench/astronomy/tarvo_astronomy_bench}")
[ -x "$bench" ] || { echo "bench-engine: no benchmark at $bench (ninja -C build tarvo_astronomy_bench)" >&2; exit 1; }
earlier=""
if [ -n "${2:-}" ]; then
  earlier=$(realpath "$2")
  [ -x "$earlier" ] || { echo "bench-engine: no earlier benchmark at $2" >&2; exit 1; }
fi

readonly FILTER='BM_Day(SunRiseTransitSet|MoonRiseTransitSet|LunarRecord)$'
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# One repetition at a time, the two engines taking turns, so that both see the same load.
run() {
  taskset -c 0,1 "$1" --benchmark_filter="$FILTER" --benchmark_format=json >"$2" 2>/dev/null
}
for i in 1 2 3 4 5; do
  run "$bench" "$out/now.$i.json"
  [ -z "$earlier" ] || run "$earlier" "$out/earlier.$i.json"
done

python3 - "$out" "$earlier" <<'PY'
import glob, json, statistics, sys

GOALS = {  # benchmark: (what, speed-up asked for)
    "BM_DaySunRiseTransitSet": ("sun day", 1.46),
    "BM_DayMoonRiseTransitSet": ("moon day", 1.27),
    "BM_DayLunarRecord": ("lunar day record", 1.07),
}

def medians(prefix):
    runs = {}
    for path in sorted(glob.glob(prefix + ".*.json")):
        for b in json.load(open(path))["benchmarks"]:
            runs.setdefault(b["name"], []).append(b)
    return {name: {key: statistics.median(r[key] for r in rs) for key in ("per_day", "before_per_day")}
            for name, rs in runs.items()}

now = medians(sys.argv[1] + "/now")
earlier = medians(sys.argv[1] + "/earlier") if sys.argv[2] else None
source = "measured now" if earlier else "carried by the benchmark"
missed = 0
print(f"{'':18} {'now':>9} {'before':>9} {'goal':>9} {'speed-up':>9}   (before: {source}; us per day)")
for name, (what, factor) in GOALS.items():
    b = now[name]
    per_day = b["per_day"] * 1e6
    before = (earlier[name]["per_day"] if earlier else b["before_per_day"]) * 1e6
    goal = before / factor
    ok = per_day <= goal
    missed += not ok
    print(f"{what:18} {per_day:9.3f} {before:9.3f} {goal:9.3f} {before / per_day:8.2f}x   "
          f"goal {factor:.2f}x {'met' if ok else 'MISSED'}")
sys.exit(1 if missed else 0)
PY
