#!/usr/bin/env bash
# The start as the user waits for it: from the moment the program is launched to its first frame
# painted in a real X window (Xvfb, with a window manager), on two cores (taskset -c 0,1). Each run
# starts a new user's program in fresh folders, with the simulated devices, and asks it to quit after
# its first frame (TARVO_EXIT_AFTER_FIRST_FRAME=1: it prints the wall-clock moment of that frame once
# the frame has been handed to the X server). Prints every run, then the median and the fastest
# beside the goal.
#   scripts/bench-start.sh [path/to/tarvo] [runs]      (default: build/app/tarvo, 10 runs)
set -euo pipefail
cd "$(dirname "$0")/.."

readonly GOAL_MS=250

if [ "${1:-}" != "--inside" ]; then
  binary=$(realpath "${1:-build/app/tarvo}")
  [ -x "$binary" ] || { echo "bench-start: no program at $binary (build it first)" >&2; exit 1; }
  exec xvfb-run -a -s "-screen 0 1024x1000x24" bash "$0" --inside "$binary" "${2:-10}"
fi

binary=$2
runs=$3
wm=""
if command -v openbox >/dev/null; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 1 50); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
fi
trap '[ -n "$wm" ] && kill "$wm" 2>/dev/null || true' EXIT

times=()
for run in $(seq 1 "$runs"); do
  home=$(mktemp -d)
  mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
  launched=$EPOCHREALTIME
  line=$(env -u QT_QPA_PLATFORM -u TARVO_CONFIG_HOME -u TARVO_DATA_HOME -u TARVO_STATE_HOME \
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" DBUS_SESSION_BUS_ADDRESS=disabled: \
    TZ=Europe/Helsinki TARVO_SIMULATED_LOCATION="60.1699,24.9384" TARVO_EXIT_AFTER_FIRST_FRAME=1 \
    taskset -c 0,1 "$binary" 2>/dev/null | grep -m1 "tarvo: first frame" || true)
  rm -rf "$home"
  framed=$(sed -n 's/.*realtime \([0-9.]*\) s.*/\1/p' <<<"$line")
  [ -n "$framed" ] || { echo "bench-start: run $run gave no first-frame report" >&2; exit 1; }
  ms=$(awk -v a="$launched" -v b="$framed" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
  times+=("$ms")
  inside=$(sed -n 's/.*first frame \([0-9.]*\) ms after start.*/\1/p' <<<"$line")
  echo "run $run: first frame $ms ms after launch ($inside ms after the program's main)"
done

sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(awk '{ v[NR] = $1 } END { printf "%.1f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }' <<<"$sorted")
fastest=$(head -1 <<<"$sorted")
verdict=$(awk -v m="$median" -v g="$GOAL_MS" 'BEGIN { print (m < g) ? "within the goal" : "OVER THE GOAL" }')
echo "first frame under Xvfb on two cores: median $median ms, fastest $fastest ms (goal: under $GOAL_MS ms; $verdict)"
