#!/usr/bin/env bash
# The real program under a real X server (Xvfb, no window manager) on the demo index site, driven
# by real key presses (xdotool) with the keyboard focus in the page: Alt+E then E opens 設定,
# Alt+D then V opens デバッグ; a middle click on a link opens it behind the page, Ctrl+Tab shows
# it, Ctrl+W closes it, Ctrl+Shift+T reopens it and Ctrl+PgUp goes back to the page; Alt+F then
# X ends the program with status 0. The start page is the index site's fixture page, whose
# first link fills the top of the page.
#
#   xkeys_test.sh MARVIK INDEX_SITE MARVIK_SETTINGS
set -euo pipefail

marvik=$1
index_site=$2
settings=$3

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps.sh)"; exit 77; }
done

root=$(mktemp -d "${TMPDIR:-/tmp}/marvik-xkeys.XXXXXX")
xvfb_pid=""
site_pid=""
marvik_pid=""

fail() {
  echo "FAIL: $*" >&2
  for log in xvfb.out site.out marvik.out; do
    [ -s "$root/$log" ] && { echo "--- $log (last lines)" >&2; tail -n 20 "$root/$log" >&2; }
  done
  exit 1
}

# Stops a process group started below: SIGTERM, then SIGKILL when it has not ended in 10 s.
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

cleanup() {
  [ -n "$marvik_pid" ] && stop_group "$marvik_pid"
  [ -n "$site_pid" ] && stop_group "$site_pid"
  [ -n "$xvfb_pid" ] && stop_group "$xvfb_pid"
  rm -rf "$root"
}
trap cleanup EXIT

# Waits up to `seconds` for the command to succeed; fails with `what` otherwise.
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

# The id of the visible window named exactly `name`, printed; false while there is none.
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 | grep .; }
no_window_named() { ! window_named "$1" >/dev/null; }

# Clicks into the page of the main window, which gives the page the keyboard focus (without a
# window manager the keys go to the window under the pointer).
click_into_page() {
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove --window "$main" $((WIDTH * 3 / 4)) $((HEIGHT * 3 / 4)) click 1
  sleep 0.3  # the click reaches the page through the engine before the keys follow
}

# Presses `keys` in the page, then waits for a window named `title` and closes it with Esc.
open_and_close() {
  local title=$1 id
  shift
  click_into_page
  for key in "$@"; do xdotool key "$key"; done
  wait_for 20 "window $title after $*" window_named "$title" >/dev/null
  id=$(window_named "$title")
  xdotool mousemove --window "$id" 5 5
  xdotool key Escape
  wait_for 20 "closing of $title" no_window_named "$title"
}

set -m  # each server or program started here gets a process group of its own, for stop_group
exec 3>"$root/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp >"$root/xvfb.out" 2>&1 &
xvfb_pid=$!
exec 3>&-
wait_for 30 "X display" grep -qs '^[0-9]' "$root/display"
export DISPLAY=":$(head -n 1 "$root/display")"

"$index_site" --port 0 >"$root/site.out" 2>&1 &
site_pid=$!
wait_for 30 "index site URL" grep -qs '^http://.*/$' "$root/site.out"
url=$(head -n 1 "$root/site.out")

mkdir -p "$root/home" "$root/config" "$root/cache" "$root/data" "$root/runtime"
chmod 700 "$root/runtime"
ini="$root/data/data.ini"
"$settings" --ini "$ini" Main home Original_Setting
"$settings" --ini "$ini" Main HomeURL "${url}browsing.html"
"$settings" --ini "$ini" Main ZelURL "${url}orvantis/"
"$settings" --ini "$ini" Headline Main "${url}info.dat"

HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/runtime" \
    MARVIK_DATA_DIR="$root/data" QT_QPA_PLATFORM=xcb "$marvik" >"$root/marvik.out" 2>&1 &
marvik_pid=$!
set +m

# The main window's title carries the active tab's page title once the page has loaded.
fixture='Marvik v\.1\.10 - \[Browsing fixture\]'
headers='Marvik v\.1\.10 - \[Request headers\]'
wait_for 60 "main window on the start page" window_named "$fixture" >/dev/null
main=$(window_named "$fixture")

open_and_close "設定" alt+e e
open_and_close "デバッグ" alt+d v

# Presses `key` and waits until the main window shows the page titled `title`.
key_shows() {
  local key=$1 title=$2
  xdotool key "$key"
  wait_for 20 "$title after $key" window_named "$title" >/dev/null
}

click_into_page
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --window "$main" $((WIDTH * 3 / 4)) $((HEIGHT * 35 / 100)) click 2
sleep 1  # the new tab loads behind the page, which stays in front
window_named "$fixture" >/dev/null || fail "the middle click did not leave the page in front"
key_shows ctrl+Tab "$headers"
key_shows ctrl+w "$fixture"
key_shows ctrl+shift+t "$headers"
key_shows ctrl+Prior "$fixture"

click_into_page
xdotool key alt+f
xdotool key x
for _ in $(seq 300); do
  kill -0 "$marvik_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$marvik_pid" 2>/dev/null && fail "Alt+F then X did not end the program"
status=0
wait "$marvik_pid" || status=$?
marvik_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status after Alt+F then X"
echo "PASS: 設定, デバッグ, the tab keys and the end of the program by keys over the page"
