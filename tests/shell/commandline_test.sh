#!/usr/bin/env bash
# The real program given a web address on its command line, in a real X server: it opens the
# address in a tab, and the window's caption shows the page's own title (the maximised tab's
# title follows the frame title), while the index site's log shows the one request.
#
#   commandline_test.sh MARVIK INDEX_SITE
set -euo pipefail

marvik=$1
index_site=$2
root=$(mktemp -d "${TMPDIR:-/tmp}/marvik-commandline.XXXXXX")
pids=()

fail() {
  echo "FAIL: $*" >&2
  for log in site.out marvik.out xvfb.out; do
    [ -s "$root/$log" ] && { echo "--- $log (last lines)" >&2; tail -n 20 "$root/$log" >&2; }
  done
  exit 1
}

cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$root"
}
trap cleanup EXIT

# Waits up to `seconds` for the command to succeed; fails with `what` otherwise.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  for _ in $(seq $((seconds * 10))); do
    "$@" && return 0
    [ -n "${marvik_pid:-}" ] && ! kill -0 "$marvik_pid" 2>/dev/null && fail "marvik ended while waiting for $what"
    sleep 0.1
  done
  fail "no $what after $seconds s"
}

# 77: skipped (CTest's SKIP_RETURN_CODE) where there is no X server to run.
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "skipped: Xvfb and xdotool are needed"; exit 77; }

set -m  # each process started here gets a process group of its own
"$index_site" --port 0 --log "$root/site.log" >"$root/site.out" 2>&1 &
pids+=($!)
wait_for 30 "index site URL" grep -qs '^http://.*/$' "$root/site.out"
url=$(head -n 1 "$root/site.out")

# The X server picks a free display and writes its number to the pipe.
exec 3> >(cat >"$root/display")
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp >"$root/xvfb.out" 2>&1 &
pids+=($!)
exec 3>&-
wait_for 30 "X display" grep -qs '^[0-9]' "$root/display"
export DISPLAY=":$(head -n 1 "$root/display")"

mkdir -p "$root/data" "$root/config"
printf '[Main]\r\nhome=Original_Setting\r\nHomeURL=%sstart.html\r\nZelURL=%sorvantis/\r\n' "$url" "$url" \
  >"$root/data/data.ini"
page="${url}articles/1.html"
env -u QT_QPA_PLATFORM MARVIK_DATA_DIR="$root/data" XDG_CONFIG_HOME="$root/config" \
    "$marvik" "$page" >"$root/marvik.out" 2>&1 &
marvik_pid=$!
pids+=("$marvik_pid")
set +m

caption() { xdotool search --name 'Secure Database Fixes Security Hole' >/dev/null 2>&1; }
wait_for 60 "window titled with the page's title" caption
grep -q '"path":"/articles/1.html"' "$root/site.log" || fail "the page was not requested"
grep -q 'ファイルが見つかりません' "$root/marvik.out" && fail "the address was taken for a file"
echo "command line test passed"
