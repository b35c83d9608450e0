#!/usr/bin/env bash
# Figures of the real program in a real window on a virtual X display, each printed with its
# goal, as a new user meets it (fresh folders, the simulated camera, position and motion device), the
# program on two cores (taskset -c 0,1, or the two TARVO_FIGURES_CORES names, e.g. 4,5 on a machine
# whose first cores are busy):
#   - the camera screen left alone: the share of one core the process uses while the simulated
#     device lies still, and how often its threads wake (measured over 10 s after a settling time);
#   - the camera screen while the simulated device keeps looking around (TARVO_SIMULATED_MOTION=sweep):
#     the share of one core, measured the same way;
#   - the reminder service (`tarvo --reminders`) of a user who never set a reminder: its wake-ups a
#     minute (measured over 30 s) and whether it made a database;
#   - the whole tour of the side menu (scripts/xvfb-tour.sh): the process's high-water mark of
#     resident memory (VmHWM, as GNU time reports it).
# All run at device pixel ratio 2 unless TARVO_FIGURES_SCALE says otherwise; TARVO_FIGURES=camera
# leaves the tour out. Exits 1 when a figure misses its goal.
#   scripts/xvfb-figures.sh [path/to/tarvo]      (default: build/app/tarvo)
set -euo pipefail
cd "$(dirname "$0")/.."

scale=${TARVO_FIGURES_SCALE:-2}
cores=${TARVO_FIGURES_CORES:-0,1}
idle_goal_percent=1
idle_wakeups_goal=30
reminders_wakeups_goal=20
moving_goal_percent=50
peak_goal_mib=150
screen="-screen 0 1600x1900x24" # a phone-sized window at ratio 2 fits whole

if [ "${1:-}" != "--inside" ]; then
  binary=$(realpath "${1:-build/app/tarvo}")
  [ -x "$binary" ] || { echo "xvfb-figures: no program at $binary (build it first)" >&2; exit 1; }
  exec xvfb-run -a -s "$screen" bash "$0" --inside "$binary"
fi
binary=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
source scripts/window-manager.sh
start_window_manager || exit 1

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Times the process's threads have gone to sleep and woken so far (their voluntary switches).
wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'; }

# The share of one core the program uses over 10 s on the camera screen, after its first frames, the
# position device's first fix and the tutorial's first bubble; extra VAR=VALUE words go to its environment.
camera_share() {
  env -u QT_QPA_PLATFORM -u TARVO_CONFIG_HOME -u TARVO_DATA_HOME -u TARVO_STATE_HOME -u TARVO_LOCATION_DEVICE \
    -u TARVO_SIMULATED_MOTION \
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" DBUS_SESSION_BUS_ADDRESS=disabled: \
    TZ=Europe/Helsinki TARVO_SIMULATED_LOCATION="60.1699,24.9384" QT_SCALE_FACTOR="$scale" "$@" \
    taskset -c "$cores" "$binary" >"$home/stdout" 2>"$home/stderr" &
  local app=$!
  sleep 6
  kill -0 "$app" 2>/dev/null || { echo "xvfb-figures: the program ended early" >&2; cat "$home/stderr" >&2; exit 1; }
  local hz before after woken
  hz=$(getconf CLK_TCK)
  before=$(ticks "$app")
  woken=$(wakeups "$app")
  sleep 10
  after=$(ticks "$app")
  woken=$(($(wakeups "$app") - woken))
  kill "$app"
  wait "$app" 2>/dev/null || true
  awk -v t=$((after - before)) -v hz="$hz" -v w="$woken" 'BEGIN { printf "%.2f %.1f", 100 * t / hz / 10, w / 10 }'
}
still=$(camera_share) || exit 1
read -r idle idle_wakeups <<<"$still"
sweeping=$(camera_share TARVO_SIMULATED_MOTION=sweep) || exit 1
read -r moving _ <<<"$sweeping"
kill "$wm" 2>/dev/null || true

# The reminder service with nothing set: its wake-ups a minute over 30 s, after a settling time.
reminders_home="$home/reminders"
mkdir -p "$reminders_home"
env -u TARVO_CONFIG_HOME -u TARVO_STATE_HOME DBUS_SESSION_BUS_ADDRESS=disabled: HOME="$reminders_home" \
  TARVO_DATA_HOME="$reminders_home/data" taskset -c "$cores" "$binary" --reminders >/dev/null 2>&1 &
reminders=$!
sleep 3
woken=$(wakeups "$reminders")
sleep 30
reminders_wakeups=$(($(wakeups "$reminders") - woken))
reminders_wakeups=$((reminders_wakeups * 2))
kill "$reminders"
wait "$reminders" 2>/dev/null || true
reminders_store=none
[ -e "$reminders_home/data/notifications.sqlite" ] && reminders_store="made one"

status=0
# prints a figure's line with "ok" or "OVER" (and remembers a miss for the exit status)
report() {
  local verdict=ok
  awk -v v="$2" -v g="$3" 'BEGIN { exit !(v < g) }' || { verdict=OVER; status=1; }
  echo "$1 (goal < $3$4) $verdict"
}
report "camera screen still, ratio $scale: ${idle}% of a core" "$idle" $idle_goal_percent %
report "camera screen still, ratio $scale: ${idle_wakeups} wake-ups a second" "$idle_wakeups" $idle_wakeups_goal ""
report "reminder service with nothing set: ${reminders_wakeups} wake-ups a minute (database: $reminders_store)" \
  "$reminders_wakeups" $reminders_wakeups_goal ""
[ "$reminders_store" = none ] || { echo "reminder service made a database with nothing set: OVER"; status=1; }
report "camera screen moving, ratio $scale: ${moving}% of a core" "$moving" $moving_goal_percent %
[ "${TARVO_FIGURES:-}" = camera ] && exit $status

# The tour, through a wrapper that keeps the high-water mark.
wrapper="$home/tarvo-measured"
printf '#!/bin/sh\nexec /usr/bin/time -f %%M -o "%s/peak-kib" "%s"\n' "$home" "$binary" >"$wrapper"
chmod +x "$wrapper"
QT_SCALE_FACTOR="$scale" bash scripts/xvfb-tour.sh --inside "$wrapper" >/dev/null
peak=$(awk '{ printf "%.0f", $1 / 1024 }' "$home/peak-kib")

report "tour of every module, ratio $scale: peak ${peak} MiB resident" "$peak" $peak_goal_mib " MiB"
exit $status
