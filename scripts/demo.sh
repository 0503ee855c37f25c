#!/usr/bin/env bash
# Sets everything up, starts the bundled demo index site on loopback and reads its top page
# with the index tool (the articles the browser's tree shows).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bin="${BUILD_DIR:-build}/bin"
data="$(mktemp -d)"
trap 'kill "$site" 2>/dev/null || true; rm -rf "$data"' EXIT

coproc SITE { exec "$bin/index-site" --port 0; }
site=$SITE_PID
read -r url <&"${SITE[0]}"
echo "Demo index site: $url"
MARVIK_DATA_DIR="$data" "$bin/marvik-index" "${url}orvantis/"
