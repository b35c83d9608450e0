#!/usr/bin/env bash
# Starts Tarvo as a new user would, in a real window on a virtual X display with a window manager,
# on a machine without camera, position service or motion sensors: fresh XDG folders, the simulated
# devices. Checks that it opens one window on the camera module without showing any alert, keeps a
# screenshot of that window (out/xvfb-first-screen.png), checks that a second launch brings that
# window forward (minimised before) and ends, closes the window as a user would
# (the window manager's close) and checks that the program then exits cleanly.
#   scripts/xvfb-smoke.sh [path/to/tarvo]      (default: build/app/tarvo)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != "--inside" ]; then
  binary=$(realpath "${1:-build/app/tarvo}")
  [ -x "$binary" ] || { echo "xvfb-smoke: no program at $binary (build it first)" >&2; exit 1; }
  exec xvfb-run -a -s "-screen 0 1024x1000x24" bash "$0" --inside "$binary"
fi

binary=$2
mkdir -p out
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/runtime" && chmod 700 "$home/runtime"

fail() { echo "xvfb-smoke: FAILED: $*" >&2; [ -s "$home/stderr" ] && sed 's/^/  tarvo: /' "$home/stderr" >&2; exit 1; }

source scripts/window-manager.sh
start_window_manager || exit 1

# A new user's session: nothing of Tarvo's own, nothing forced but the place of the simulated
# position device.
launch() { # run in the background: the subshell becomes the program, so $! is its pid
  exec env -u QT_QPA_PLATFORM -u TARVO_CONFIG_HOME -u TARVO_DATA_HOME -u TARVO_STATE_HOME -u TARVO_LOCATION_DEVICE \
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" \
    TZ=Europe/Helsinki TARVO_SIMULATED_LOCATION="60.1699,24.9384" QT_LOGGING_RULES="tarvo.alerts.info=true" \
    "$binary"
}
launch >"$home/stdout" 2>"$home/stderr" &
app=$!

window=""
for _ in $(seq 1 100); do
  window=$(wmctrl -l -p | awk -v pid="$app" '$3 == pid { print $1 }')
  [ -n "$window" ] && break
  kill -0 "$app" 2>/dev/null || fail "the program ended before it opened a window"
  sleep 0.1
done
[ -n "$window" ] || fail "no window within 10 s"
[ "$(echo "$window" | wc -l)" = 1 ] || fail "more than one window: $window"
title=$(wmctrl -l -p | awk -v id="$window" '$1 == id { $1 = $2 = $3 = $4 = ""; sub(/^ +/, ""); print }')
[ "$title" = "Tarvo" ] || fail "window title is '$title'"

sleep 2 # the first frames, the position device's first fix
import -window "$window" out/xvfb-first-screen.png
if grep -q "alert shown:" "$home/stderr"; then fail "an alert was shown: $(grep 'alert shown:' "$home/stderr")"; fi

# A second launch of the same user brings the minimised window forward and ends; no second window.
xdotool windowminimize "$window"
sleep 0.5
launch >"$home/second-stdout" 2>"$home/second-stderr" &
second=$!
for _ in $(seq 1 100); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second" 2>/dev/null && { kill "$second"; fail "a second launch still runs after 10 s"; }
second_status=0
wait "$second" || second_status=$?
[ "$second_status" = 0 ] || fail "a second launch ended with $second_status: $(cat "$home/second-stderr")"
[ "$(wmctrl -l | grep -c ' Tarvo$')" = 1 ] || fail "a second launch opened another window"
for _ in $(seq 1 30); do [ "$(xdotool getactivewindow 2>/dev/null)" = "$((window))" ] && break; sleep 0.1; done
[ "$(xdotool getactivewindow 2>/dev/null)" = "$((window))" ] || fail "a second launch did not bring the window forward"

wmctrl -i -c "$window"
for _ in $(seq 1 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && { kill "$app"; fail "still running 10 s after its window was closed"; }
status=0
wait "$app" || status=$?
[ "$status" = 0 ] || fail "exit status $status after the window was closed"
kill "$wm" 2>/dev/null || true
[ -s "$home/config/tarvo/preferences.plist" ] || fail "no preferences were written in the user's XDG folder"

echo "xvfb-smoke: opened one window \"Tarvo\", showed no alert, a second launch brought it forward, closed cleanly;" \
  "screenshot out/xvfb-first-screen.png"
