#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need (skipped when all are present),
# then makes the locales the locale tests run in.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libcurl4-openssl-dev libcpp-httplib-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-webengine-dev libqt6printsupport6 qt6-translations-l10n fonts-ipafont-gothic locales
  xvfb xauth imagemagick xdotool dpkg-dev desktop-file-utils
  dbus-daemon at-spi2-core python3-dbus
  clang libclang-rt-14-dev
  openssl libssl-dev
)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi

# The date labels and Qt's own dialogs are tested in a Japanese and a German locale.
$sudo bash "$(dirname "$0")/ensure-locale.sh" ja_JP.UTF-8 de_DE.UTF-8
