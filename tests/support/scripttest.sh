# Shared plumbing of the shell tests that run the real program: a scratch folder, failure with
# the last lines of the logs, process groups stopped at exit, polling waits, an X server and the
# index site, a fresh data folder, and the program's page clicked into and its end by keys.
# Source it after setting `logs` (the log file names under $root to show on failure) and call
# `script_test_init PREFIX`.

# Makes $root and arranges for every process group started with `started` to be stopped at exit.
script_test_init() {
  root=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
  started_pids=()
  marvik_pid=""
  trap script_test_cleanup EXIT
  set -m  # each server or program started from here gets a process group of its own
}

fail() {
  echo "FAIL: $*" >&2
  local log
  for log in "${logs[@]}"; do
    [ -s "$root/$log" ] && { echo "--- $log (last lines)" >&2; tail -n 20 "$root/$log" >&2; }
  done
  exit 1
}

# Remembers the last background process as one to stop at exit.
started() { started_pids+=("$!"); }

# Stops a process group: SIGTERM, then SIGKILL when it has not ended in 10 s.
stop_group() {
  local pid=$1
  kill -TERM -- "-$pid" 2>/dev/null || return 0
  for _ in $(seq 100); do
    kill -0 -- "-$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL -- "-$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

script_test_cleanup() {
  local i
  for ((i = ${#started_pids[@]} - 1; i >= 0; i--)); do stop_group "${started_pids[i]}"; done
  [ -n "${script_test_extra_cleanup:-}" ] && "$script_test_extra_cleanup"
  rm -rf "$root"
}

# Waits up to `seconds` for the command to succeed; fails with `what` otherwise (at once when
# the program under test has ended meanwhile).
wait_for() {
  local seconds=$1 what=$2
  shift 2
  for _ in $(seq $((seconds * 10))); do
    "$@" && return 0
    [ -n "$marvik_pid" ] && ! kill -0 "$marvik_pid" 2>/dev/null && fail "marvik ended while waiting for $what"
    sleep 0.1
  done
  fail "no $what after $seconds s"
}

# Exits with 77 (CTest's SKIP_RETURN_CODE) when a tool the test needs is missing.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps.sh)"; exit 77; }
  done
}

# Starts Xvfb on a free display (it writes the number it took) and exports DISPLAY.
start_xvfb() {
  exec 3>"$root/display"
  Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp >"$root/xvfb.out" 2>&1 &
  started
  exec 3>&-
  wait_for 30 "X display" grep -qs '^[0-9]' "$root/display"
  export DISPLAY=":$(head -n 1 "$root/display")"
}

# Starts the index site (`index_site` program, extra arguments passed on) on a free port and
# sets `url` to its root URL.
start_index_site() {
  "$index_site" --port 0 "$@" >"$root/site.out" 2>&1 &
  started
  wait_for 30 "index site URL" grep -qs '^http://.*/$' "$root/site.out"
  url=$(head -n 1 "$root/site.out")
}

# Makes the program's folders under $root (home, config, cache, data, a private runtime folder)
# and sets `ini` to a data.ini, written with the `settings` program, whose start page is `page`
# of the index site at $url and whose tree reads the site's index.
new_data_folder() {
  local page=$1
  mkdir -p "$root/home" "$root/config" "$root/cache" "$root/data" "$root/runtime"
  chmod 700 "$root/runtime"
  ini="$root/data/data.ini"
  "$settings" --ini "$ini" Main home Original_Setting
  "$settings" --ini "$ini" Main HomeURL "${url}$page"
  "$settings" --ini "$ini" Main ZelURL "${url}orvantis/"
}

# Exits with 77 unless a screen reader's view can be had: the accessibility bus (at-spi2-core)
# and Python's D-Bus binding, which tests/support/accessibletree.py uses.
require_accessibility_bus() {
  [ -x /usr/libexec/at-spi-bus-launcher ] || { echo "SKIP: at-spi2-core is not installed (scripts/install-deps.sh)"; exit 77; }
  /usr/bin/python3 -c 'import dbus' 2>/dev/null || { echo "SKIP: python3-dbus is not installed (scripts/install-deps.sh)"; exit 77; }
}

# Starts a D-Bus session bus of the test's own and exports DBUS_SESSION_BUS_ADDRESS; the
# accessibility bus starts on it when a program first asks for it, and ends with it. Both keep
# their sockets in a runtime folder of the test's own, away from any desktop's.
start_session_bus() {
  mkdir -m 700 "$root/bus-runtime"
  exec 3>"$root/session-bus"
  XDG_RUNTIME_DIR="$root/bus-runtime" dbus-daemon --session --nofork --nopidfile --print-address=3 \
      >"$root/session-bus.out" 2>&1 &
  started
  exec 3>&-
  wait_for 30 "session bus address" grep -qs '^unix:' "$root/session-bus"
  export DBUS_SESSION_BUS_ADDRESS
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$root/session-bus")
}

# Clicks into the page of the main window ($main), which gives the page the keyboard focus
# (without a window manager the keys go to the window under the pointer).
click_into_page() {
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove --window "$main" $((WIDTH * 3 / 4)) $((HEIGHT * 3 / 4)) click 1
  sleep 0.3  # the click reaches the page through the engine before the keys follow
}

# Alt+F then X with the focus in the page ends the program ($marvik_pid) with status 0.
quit_marvik() {
  click_into_page
  xdotool key alt+f
  xdotool key x
  for _ in $(seq 300); do
    kill -0 "$marvik_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$marvik_pid" 2>/dev/null && fail "Alt+F then X did not end the program"
  local status=0
  wait "$marvik_pid" || status=$?
  marvik_pid=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status after Alt+F then X"
}
