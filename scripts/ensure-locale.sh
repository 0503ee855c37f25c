#!/usr/bin/env bash
# Makes the locales the locale tests run in (ja_JP.UTF-8 by default) exist: compiled with
# localedef from the `locales` package when missing and we may write the system's locale
# archive. Without that right it changes nothing, and the tests that need the locale skip.
set -uo pipefail

for name in "${@:-ja_JP.UTF-8}"; do
  base="${name%%.*}"       # ja_JP
  charset="${name#*.}"     # UTF-8
  wanted="$(echo "$name" | tr '[:upper:]' '[:lower:]' | tr -d '-')"
  if locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | tr -d '-' | grep -qx "$wanted"; then
    continue
  fi
  if [ "$(id -u)" -ne 0 ] || ! command -v localedef >/dev/null; then
    echo "ensure-locale: $name is missing and cannot be generated here (needs root and the locales package)"
    continue
  fi
  localedef -i "$base" -f "$charset" "$name" && echo "ensure-locale: generated $name"
done
exit 0
