#!/usr/bin/env bash
# Sets everything up, starts the bundled demo index site on loopback and opens Marvik on it.
# The demo's data (data.ini, local copies) lives in a folder of its own, kept between runs
# (MARVIK_DEMO_DIR, default build/demo-data).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
build="$(cd "${BUILD_DIR:-build}" && pwd)"
bin="$build/bin"
data="${MARVIK_DEMO_DIR:-$build/demo-data}"
mkdir -p "$data"

coproc SITE { exec "$bin/index-site" --port 0; }
site=$SITE_PID
trap 'kill "$site" 2>/dev/null || true' EXIT
read -r url <&"${SITE[0]}"
echo "Demo index site: $url"

# The site's port changes with every run, so the demo's addresses are written each time;
# every other setting the user changed stays.
ini="$data/data.ini"
set_key() {  # section key value
  "$bin/marvik-settings" --ini "$ini" "$1" "$2" "$3"
}
set_key Main ZelURL "${url}orvantis/"
set_key Main HomeURL "${url}start.html"
set_key Headline Main "${url}info.dat"
if [ ! -e "$data/.initialised" ]; then
  set_key Main home Original_Setting
  set_key Tree DateFormat "%Y/%m/%d"
  set_key Tree OpenMode Selected
  set_key Tree TreeView Double
  set_key Web UserAgent "Marvik/1.0"
  touch "$data/.initialised"
fi

MARVIK_DATA_DIR="$data" "$bin/marvik" "$@"
