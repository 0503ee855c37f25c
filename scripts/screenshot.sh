#!/usr/bin/env bash
# Takes the README's screenshot: the demo (scripts/demo.sh) in a virtual X display.
# Usage: scripts/screenshot.sh [OUTPUT.png]   (default docs/screenshot-main.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/screenshot-main.png}"
display=":${SCREENSHOT_DISPLAY:-93}"
demo_data="$(mktemp -d)"
Xvfb "$display" -screen 0 1280x860x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$demo" "$xvfb" 2>/dev/null || true; rm -rf "$demo_data"' EXIT
sleep 1
DISPLAY="$display" MARVIK_DEMO_DIR="$demo_data" bash scripts/demo.sh >/dev/null 2>&1 &
demo=$!
sleep "${SCREENSHOT_WAIT:-12}"
DISPLAY="$display" import -window root -crop 1024x768+0+0 +repage "$out"
echo "wrote $out"
