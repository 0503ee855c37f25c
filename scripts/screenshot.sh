#!/usr/bin/env bash
# Takes the README's screenshots of the demo (scripts/demo.sh) in a virtual X display: the main
# window with the tree open at the newest articles, the date range dialog, the settings sheet and
# the notices window. The menus are driven with the mouse at the positions of the demo's layout.
# Usage: scripts/screenshot.sh [FOLDER]   (default docs/)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs}"
mkdir -p "$out"
display=":${SCREENSHOT_DISPLAY:-93}"
demo_data="$(mktemp -d)"
command -v xdotool >/dev/null || { echo "screenshot.sh needs xdotool (apt-get install xdotool)" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x860x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$demo" "$xvfb" 2>/dev/null || true; rm -rf "$demo_data"' EXIT
sleep 1
export DISPLAY="$display"
MARVIK_DEMO_DIR="$demo_data" bash scripts/demo.sh >/dev/null 2>&1 &
demo=$!
sleep "${SCREENSHOT_WAIT:-12}"

main=$(xdotool search --onlyvisible --name "Marvik v.1.10" | head -n 1)

# The main window with the newest date group open, its first source open and its first article
# shown (OpenMode "Selected" opens what the keys select).
xdotool mousemove --window "$main" 70 157 click 1
sleep 0.5
xdotool key Right Down Right Down
sleep 4
import -window "$main" "$out/screenshot-main.png"
echo "wrote $out/screenshot-main.png"

shoot() {  # window-name file
  local id
  id=$(timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n 1)
  [ -n "$id" ] || { echo "no window named $1" >&2; return 1; }
  sleep 1
  import -window "$id" "$out/$2"
  echo "wrote $out/$2"
  echo "$id"
}
menu() {  # x of the menu title, then x y of each item to click
  xdotool mousemove --window "$main" "$1" 8 click 1
  shift
  while [ $# -gt 1 ]; do
    sleep 0.8
    xdotool mousemove --window "$main" "$1" "$2"
    shift 2
  done
  sleep 0.5
  xdotool click 1
}

# 表示 → ツリー → 日付を指定, then キャンセル
menu 152 180 51 370 158
id=$(shoot "日付の指定" screenshot-daterange.png | tail -n 1)
xdotool mousemove --window "$id" 367 49 click 1
sleep 1

# 編集 → 設定, then キャンセル
menu 98 130 29
id=$(shoot "設定" screenshot-settings.png | tail -n 1)
xdotool mousemove --window "$id" 386 311 click 1
sleep 1

# ヘルプ → お知らせ
menu 331 380 73
shoot "お知らせ" screenshot-notices.png >/dev/null
echo "wrote $out/screenshot-notices.png"
