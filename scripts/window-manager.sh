# Sourced by the scripts that run Tarvo in a real window on a virtual display. start_window_manager
# starts openbox and waits until it lists the display's windows (it answers `wmctrl -m` a moment
# before it keeps the window list, and a loaded machine may take seconds); its pid is left in $wm.
start_window_manager() {
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 1 300); do
    wmctrl -l >/dev/null 2>&1 && return 0
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.1
  done
  echo "$(basename "$0"): the window manager did not start on the virtual display" >&2
  return 1
}
