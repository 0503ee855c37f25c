#!/usr/bin/env bash
# Takes the README's screenshot of the demo (scripts/demo.sh) in a virtual X display: the main
# window with the tree open at the newest articles.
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
xdotool mousemove --window "$main" 70 129 click 1
sleep 0.5
xdotool key Right Down Right Down
sleep 4
import -window "$main" "$out/screenshot-main.png"
echo "wrote $out/screenshot-main.png"
