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

source "$(dirname "$0")/../support/scripttest.sh"
require_tools Xvfb xdotool
logs=(xvfb.out site.out marvik.out)
script_test_init marvik-xkeys

# The id of the visible window named exactly `name`, printed; false while there is none.
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 | grep .; }
no_window_named() { ! window_named "$1" >/dev/null; }

# Presses `keys` in the page, then waits for a window named `title` and closes it with Esc.
open_and_close() {
  local title=$1 id
  shift
  click_into_page
  for key in "$@"; do xdotool key "$key"; done
  wait_for 20 "window $title after $*" window_named "$title" >/dev/null
  # Without a window manager the key goes to the window under the pointer, and a dialog that
  # has only just been mapped may not take it yet on a loaded machine: Esc again until it closes.
  for _ in $(seq 10); do
    id=$(window_named "$title") || return 0
    xdotool mousemove --window "$id" 5 5
    xdotool key Escape
    for _ in $(seq 20); do
      no_window_named "$title" && return 0
      sleep 0.1
    done
  done
  fail "no closing of $title after ten presses of Esc"
}

start_xvfb
start_index_site

new_data_folder browsing.html
"$settings" --ini "$ini" Headline Main "${url}info.dat"

HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/runtime" \
    MARVIK_DATA_DIR="$root/data" QT_QPA_PLATFORM=xcb "$marvik" >"$root/marvik.out" 2>&1 &
marvik_pid=$!
started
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

quit_marvik
echo "PASS: 設定, デバッグ, the tab keys and the end of the program by keys over the page"
