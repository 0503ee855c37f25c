#!/usr/bin/env bash
# The real program given a web address on its command line, in a real X server: it opens the
# address in a tab, and the window's caption shows the page's own title (the maximised tab's
# title follows the frame title), while the index site's log shows the one request.
#
#   commandline_test.sh MARVIK INDEX_SITE
set -euo pipefail

marvik=$1
index_site=$2
source "$(dirname "$0")/../support/scripttest.sh"
require_tools Xvfb xdotool
logs=(site.out marvik.out xvfb.out)
script_test_init marvik-commandline

start_index_site --log "$root/site.log"
start_xvfb

mkdir -p "$root/data" "$root/config"
printf '[Main]\r\nhome=Original_Setting\r\nHomeURL=%sstart.html\r\nZelURL=%sorvantis/\r\n' "$url" "$url" \
  >"$root/data/data.ini"
page="${url}articles/1.html"
env -u QT_QPA_PLATFORM MARVIK_DATA_DIR="$root/data" XDG_CONFIG_HOME="$root/config" \
    "$marvik" "$page" >"$root/marvik.out" 2>&1 &
marvik_pid=$!
started
set +m

caption() { xdotool search --name 'Secure Database Fixes Security Hole' >/dev/null 2>&1; }
wait_for 60 "window titled with the page's title" caption
grep -q '"path":"/articles/1.html"' "$root/site.log" || fail "the page was not requested"
grep -q 'ファイルが見つかりません' "$root/marvik.out" && fail "the address was taken for a file"
echo "command line test passed"
