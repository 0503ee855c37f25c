#!/usr/bin/env bash
# Two real starts of the program on one data folder, in a real X server: the second hands its
# command line (an address, and a file named from its own working folder) to the first, which
# opens both in new tabs, and ends at once without opening the folder's files; a start with
# nothing to hand over opens a new tab. A folder whose lock is held by something that does not
# answer is refused with a message and left alone. After the first is killed with SIGKILL a new
# start takes the folder and answers later starts itself.
#
#   singleinstance_test.sh MARVIK INDEX_SITE
set -euo pipefail

marvik=$1
index_site=$2
source "$(dirname "$0")/../support/scripttest.sh"
require_tools Xvfb xdotool flock
[ -x /usr/bin/python3 ] || { echo "SKIP: /usr/bin/python3 is not installed"; exit 77; }
logs=(site.out first.out second.out held.out third.out)
script_test_init marvik-single

start_index_site --log "$root/site.log"
start_xvfb

mkdir -p "$root/data" "$root/config" "$root/runtime" "$root/elsewhere" "$root/held"
chmod 700 "$root/runtime"
printf '[Main]\r\nhome=Original_Setting\r\nHomeURL=%sstart.html\r\nZelURL=%sorvantis/\r\n[Session]\r\nRestore=enable\r\n' \
  "$url" "$url" >"$root/data/data.ini"
printf '<html><head><title>Local page</title></head><body>here</body></html>\n' >"$root/elsewhere/local.html"
page="${url}articles/1.html"

# Runs the program on the data folder $1 with the rest as its arguments, from the current folder.
# It becomes the program (exec): call it in the background, where $! is then the program's own
# pid, or in a subshell.
run_marvik() {
  local data=$1
  shift
  exec env -u QT_QPA_PLATFORM MARVIK_DATA_DIR="$data" XDG_CONFIG_HOME="$root/config" \
    XDG_RUNTIME_DIR="$root/runtime" "$marvik" "$@"
}

# The number of tabs the program keeps in the session of the data folder's state.db.
saved_tabs() {
  /usr/bin/python3 - "$root/data/state.db" <<'EOF'
import sqlite3, sys
try:
    db = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
    print(db.execute("select count(*) from session_tab").fetchone()[0])
except sqlite3.Error:
    print(0)
EOF
}
saved_tabs_are() { [ "$(saved_tabs)" -eq "$1" ]; }
requested() { grep -q "\"path\":\"$1\"" "$root/site.log"; }

# Waits up to `seconds` for the background process `pid` to end and sets `status` to its exit
# status; fails with `what` when it is still running.
wait_for_end() {
  local pid=$1 seconds=$2 what=$3
  for _ in $(seq $((seconds * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "$what is still running after $seconds s"
  status=0
  wait "$pid" || status=$?
}

run_marvik "$root/data" >"$root/first.out" 2>&1 &
marvik_pid=$!
started
wait_for 60 "start page of the first start" requested /start.html
wait_for 30 "saved session of the first start" saved_tabs_are 1

# The second start, from another folder, runs under strace where there is one, to show which
# files it opens.
trace=()
command -v strace >/dev/null && trace=(strace -f -qq -e trace=%file -o "$root/second.strace")
(cd "$root/elsewhere" && exec "${trace[@]}" env -u QT_QPA_PLATFORM MARVIK_DATA_DIR="$root/data" \
  XDG_CONFIG_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime" "$marvik" "$page" local.html) \
  >"$root/second.out" 2>&1 &
second=$!
started
wait_for_end "$second" 20 "the second start"
[ "$status" -eq 0 ] || fail "the second start ended with status $status"
wait_for 30 "request of the address handed over" requested /articles/1.html
wait_for 30 "two more tabs in the first start's session" saved_tabs_are 3
caption() { xdotool search --name 'Local page' >/dev/null 2>&1; }
wait_for 30 "window titled with the handed-over file's title" caption
if [ ${#trace[@]} -gt 0 ]; then
  # Only the lock file: not data.ini, state.db nor the browser's profile.
  touched=$(grep -F "\"$root/data/" "$root/second.strace" |
    grep -vF -e "\"$root/data/\"" -e "\"$root/data/marvik.lock\"" || true)
  [ -z "$touched" ] || fail "the second start opened the data folder's files: $touched"
else
  echo "strace is not installed: which files the second start opens is not checked"
fi
[ "$(xdotool search --name 'Marvik v' | wc -l)" -eq 1 ] || fail "more than one main window"

# Nothing to hand over: one new tab on the start page. An activation token that cannot travel
# is left out rather than spoiling the message.
(XDG_ACTIVATION_TOKEN='not a token' run_marvik "$root/data") >>"$root/second.out" 2>&1 || fail "the start without arguments did not hand over"
wait_for 30 "a fourth tab in the session" saved_tabs_are 4

# A folder held by a process that does not answer: a message, no files touched, status 1 once
# the message box is closed.
printf '[Main]\r\nHomeURL=%sstart.html\r\n' "$url" >"$root/held/data.ini"
flock "$root/held/marvik.lock" sleep 120 &
started
run_marvik "$root/held" "$page" >"$root/held.out" 2>&1 &
held=$!
started
wait_for 30 "message that nobody answers" grep -qs '応答がありません' "$root/held.out"
box() { box_id=$(xdotool search --onlyvisible --name '^marvik_m$' | head -n 1) && [ -n "$box_id" ]; }
wait_for 10 "message box" box
# Without a window manager the keys go to the window under the pointer.
xdotool mousemove --window "$box_id" 5 5 sleep 0.3 key Return
wait_for_end "$held" 10 "the start refused by a held folder"
[ "$status" -ne 0 ] || fail "the start refused by a held folder ended with status 0"
extra=$(ls -A "$root/held" | grep -vxE 'data.ini|marvik.lock' || true)
[ -z "$extra" ] || fail "the refused start wrote into the held folder: $extra"

# The first start killed outright: the next one takes the folder and its place for later starts.
kill -KILL "$marvik_pid"
wait "$marvik_pid" 2>/dev/null || true
run_marvik "$root/data" >"$root/third.out" 2>&1 &
marvik_pid=$!
started
wait_for 60 "window of the start after the kill" xdotool search --name 'Marvik v'
(run_marvik "$root/data" "${url}articles/2.html") >>"$root/second.out" 2>&1 || fail "the start after the kill did not take the hand-over"
wait_for 30 "request of the address handed to the start after the kill" requested /articles/2.html
kill -0 "$marvik_pid" 2>/dev/null || fail "the start after the kill ended"
echo "single instance test passed"
