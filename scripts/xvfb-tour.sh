#!/usr/bin/env bash
# Walks through every row of the side menu in a real window on a virtual X display, as a new user on
# a machine without camera, position service, motion sensors or network: fresh XDG folders, the
# simulated devices, no network (its own network namespace when the machine allows one). The
# program's tour (TARVO_TOUR=1) first drives the camera screen with keys alone (Esc out of the
# tutorial, Tab to a control, Return, Ctrl+N, F10 for the menu), then opens each row in turn (and the
# saved places over the map, the sun page over the calendar) and writes a screenshot of its window per
# row to out/tour/, comes back to the camera, then makes a second pass with keys alone (the menu's
# arrows, the reminders' sections and a reminder, a calendar day and its page, the calibration, a
# recording's preview: 12*-15*), shows the camera screen maximised with the menu open (16a) and quits. Fails when the program crashes, shows
# an alert (asks for something it cannot use), misses a screenshot or does not end by itself.
#   scripts/xvfb-tour.sh [path/to/tarvo]      (default: build/app/tarvo)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != "--inside" ]; then
  binary=$(realpath "${1:-build/app/tarvo}")
  [ -x "$binary" ] || { echo "xvfb-tour: no program at $binary (build it first)" >&2; exit 1; }
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --inside "$binary"
fi

binary=$2
out=$PWD/out/tour
rm -rf "$out"
mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
# The desktop's hand-off: a stand-in xdg-open that takes every address (as a desktop with a browser,
# mail program and software centre would) and keeps it, so the Rate row can be checked.
mkdir -p "$home/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s/opened"\n' "$home" > "$home/bin/xdg-open"
chmod +x "$home/bin/xdg-open"

fail() { echo "xvfb-tour: FAILED: $*" >&2; [ -s "$home/stderr" ] && sed 's/^/  tarvo: /' "$home/stderr" >&2; exit 1; }

source scripts/window-manager.sh
start_window_manager || exit 1

# No network: a namespace of its own with only the loopback device, where the machine allows it.
isolate=()
if unshare -n true 2>/dev/null; then isolate=(unshare -n); fi

env -u QT_QPA_PLATFORM -u TARVO_CONFIG_HOME -u TARVO_DATA_HOME -u TARVO_STATE_HOME -u TARVO_LOCATION_DEVICE \
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
  XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" DBUS_SESSION_BUS_ADDRESS=disabled: \
  TZ=Europe/Helsinki TARVO_SIMULATED_LOCATION="60.1699,24.9384" QT_LOGGING_RULES="tarvo.alerts.info=true" \
  TARVO_TOUR=1 TARVO_TOUR_DIR="$out" PATH="$home/bin:$PATH" \
  "${isolate[@]}" "$binary" >"$home/stdout" 2>"$home/stderr" &
app=$!

for _ in $(seq 1 1200); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$app" 2>/dev/null; then kill "$app"; fail "the tour did not end within 120 s"; fi
status=0
wait "$app" || status=$?
kill "$wm" 2>/dev/null || true
[ "$status" = 0 ] || fail "exit status $status"
grep -q "tarvo tour: done" "$home/stderr" || fail "the tour did not finish"
if grep -q "alert shown:" "$home/stderr"; then fail "an alert was shown: $(grep 'alert shown:' "$home/stderr")"; fi
if grep -q "NOT written" "$home/stderr"; then fail "a screenshot was not written"; fi
grep -qx "appstream://org.tarvo.Tarvo" "$home/opened" 2>/dev/null || fail "Rate did not hand the software centre its page"
if grep -q "keyboard step failed\|Tab never reached" "$home/stderr"; then
  fail "a keyboard step did not work: $(grep 'keyboard step failed\|Tab never reached' "$home/stderr")"
fi
count=$(find "$out" -name '*.png' -size +1k | wc -l)
[ "$count" -ge 43 ] || fail "only $count screenshots in $out"

echo "xvfb-tour: visited every menu row, made the keyboard-only pass and the maximised window; $count screenshots in out/tour/"
