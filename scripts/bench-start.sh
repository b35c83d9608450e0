#!/usr/bin/env bash
# The start as the user sees it, beside a bare Qt window measured in the same run: from the moment a
# program is launched to what the X server shows in its window (Xvfb, with a window manager), the
# program on two cores (taskset -c 0,1; TARVO_BENCH_CORES=2,3 picks others on a machine whose first
# cores are busy). Each run starts a new user's program in fresh folders, with
# the simulated devices, and just before it the bare window (build/bench/app/tarvo_bare_window, a
# gradient and a line of text), so both see the same load. A watcher
# (build/bench/app/tarvo_window_watch, on the other cores) reads the window's pixels and reports
#   first content: the first picture with at least a dozen distinct colours (not a blank window);
#   complete screen: the last change before the window first stands still for a second (every
#                    change after the first content counts, however small).
# Prints every run, then the medians of each figure beside the bare window's and the median of the
# runs' ratios beside its goal (first content within 1.3 times the bare window's, the complete screen
# within 1.5 times); exits 1 when a ratio misses its goal.
#   scripts/bench-start.sh [path/to/tarvo] [runs]      (default: build/app/tarvo, 10 runs)
# With TARVO_WATCH_CHANGES=<folder>, every change the watcher saw is listed and kept as a picture there.
set -euo pipefail
cd "$(dirname "$0")/.."

readonly CONTENT_GOAL_RATIO=1.3
readonly COMPLETE_GOAL_RATIO=1.5
readonly WATCH_SECONDS=3

if [ "${1:-}" != "--inside" ]; then
  binary=$(realpath "${1:-build/app/tarvo}")
  [ -x "$binary" ] || { echo "bench-start: no program at $binary (build it first)" >&2; exit 1; }
  watcher=$(realpath "${TARVO_WINDOW_WATCH:-build/bench/app/tarvo_window_watch}")
  [ -x "$watcher" ] || { echo "bench-start: no watcher at $watcher (ninja -C build tarvo_window_watch)" >&2; exit 1; }
  bare=$(realpath "${TARVO_BARE_WINDOW:-build/bench/app/tarvo_bare_window}")
  [ -x "$bare" ] || { echo "bench-start: no bare window at $bare (ninja -C build tarvo_bare_window)" >&2; exit 1; }
  exec xvfb-run -a -s "-screen 0 1024x1000x24" bash "$0" --inside "$binary" "${2:-10}" "$watcher" "$bare"
fi

binary=$2
runs=$3
watcher=$4
bare=$5
cores=$(nproc)
program_cores=${TARVO_BENCH_CORES:-0,1}
# the watcher on every other core (on all of them when there are no others)
watch_cores=$(seq -s, 0 $((cores - 1)) | tr , '\n' | grep -vxF -f <(tr , '\n' <<<"$program_cores") | paste -sd, -)
[ -n "$watch_cores" ] || watch_cores="0-$((cores - 1))"
wm=""
if command -v openbox >/dev/null; then
  source scripts/window-manager.sh
  start_window_manager
fi
trap '[ -n "$wm" ] && kill "$wm" 2>/dev/null || true' EXIT

# Launches `$1` (window class `$2`) for a new user and watches its window; sets `content` and
# `complete` (ms after launch) and `pictures`.
measure() {
  local program=$1 class=$2 home watch app launched
  home=$(mktemp -d)
  mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
  taskset -c "$watch_cores" "$watcher" "$WATCH_SECONDS" "$class" >"$home/watch" 2>"$home/watch-errors" &
  watch=$!
  # The subshell takes the two cores and the environment, then becomes the program: the moment
  # written just before is the program's launch, with no other program started in between.
  (
    taskset -p -c "$program_cores" "$BASHPID" >/dev/null
    unset QT_QPA_PLATFORM TARVO_CONFIG_HOME TARVO_DATA_HOME TARVO_STATE_HOME TARVO_EXIT_AFTER_FIRST_FRAME
    export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
      XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" DBUS_SESSION_BUS_ADDRESS=disabled: \
      TZ=Europe/Helsinki TARVO_SIMULATED_LOCATION="60.1699,24.9384"
    echo "$EPOCHREALTIME" >"$home/launched"
    exec "$program"
  ) >/dev/null 2>&1 &
  app=$!
  wait "$watch" || { cat "$home/watch-errors" >&2; kill "$app" 2>/dev/null; exit 1; }
  launched=$(cat "$home/launched")
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  content=$(awk -v a="$launched" '$1 == "content" { printf "%.1f", ($2 - a) * 1000 }' "$home/watch")
  complete=$(awk -v a="$launched" '$1 == "complete" { printf "%.1f", ($2 - a) * 1000 }' "$home/watch")
  pictures=$(awk '$1 == "pictures" { print $2 }' "$home/watch")
  [ -z "${TARVO_WATCH_CHANGES:-}" ] || cat "$home/watch-errors" >&2
  rm -rf "$home"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
contents=()
completes=()
bare_contents=()
bare_completes=()
content_ratios=()
complete_ratios=()
for run in $(seq 1 "$runs"); do
  measure "$bare" tarvo_bare_window
  bare_content=$content bare_complete=$complete
  bare_contents+=("$content")
  bare_completes+=("$complete")
  measure "$binary" tarvo
  contents+=("$content")
  completes+=("$complete")
  content_ratios+=("$(ratio "$content" "$bare_content")")
  complete_ratios+=("$(ratio "$complete" "$bare_complete")")
  echo "run $run: first content $content ms, complete screen $complete ms after launch ($pictures pictures read);" \
    "bare window $bare_content ms, $bare_complete ms"
done

median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
status=0
# prints a figure's medians, the program's and the bare window's, and the median of the runs' ratios
# beside its goal (and remembers a miss for the exit status); the three lists follow the name and goal
report() {
  local name=$1 goal=$2 ours=$3 bares=$4 ratios=$5 m b r verdict
  m=$(tr ' ' '\n' <<<"$ours" | median)
  b=$(tr ' ' '\n' <<<"$bares" | median)
  r=$(tr ' ' '\n' <<<"$ratios" | median)
  verdict=$(awk -v r="$r" -v g="$goal" 'BEGIN { print (r <= g) ? "within the goal" : "OVER THE GOAL" }')
  [ "$verdict" = "within the goal" ] || status=1
  echo "$name under Xvfb on cores $program_cores: median $m ms, bare window $b ms: ${r}x (goal: within ${goal}x; $verdict)"
}
report "first content" $CONTENT_GOAL_RATIO "${contents[*]}" "${bare_contents[*]}" "${content_ratios[*]}"
report "complete first screen" $COMPLETE_GOAL_RATIO "${completes[*]}" "${bare_completes[*]}" "${complete_ratios[*]}"
exit $status
