#!/usr/bin/env bash
# Builds the .deb with CPack into a temporary folder and checks its control fields, that each
# package it depends on exists, and its contents: the files in place, owned by root, with the
# modes Debian expects, the binaries stripped.
#
#   deb_test.sh CPACK BUILD_DIR VERSION
set -euo pipefail

cpack_command=$1
build=$2
version=$3

out=$(mktemp -d "${TMPDIR:-/tmp}/marvik-deb.XXXXXX")
trap 'rm -rf "$out"' EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -s "$out/cpack.log" ] && { echo "--- cpack.log (last lines)" >&2; tail -n 20 "$out/cpack.log" >&2; }
  exit 1
}

# A strict umask shows that the package's modes come from the packaging rules.
(umask 077 && "$cpack_command" -G DEB --config "$build/CPackConfig.cmake" -B "$out") >"$out/cpack.log" 2>&1 ||
  fail "cpack failed"
arch=$(dpkg --print-architecture)
deb="$out/marvik_${version}_$arch.deb"
[ -f "$deb" ] || fail "no $deb; cpack made: $(ls "$out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = marvik ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version), not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is $(field Architecture)"
[ "$(field Section)" = web ] || fail "Section is $(field Section)"
[ "$(field Maintainer)" = "Marvik developers <dev@marvik.invalid>" ] || fail "Maintainer is $(field Maintainer)"

# One package name a line, versions and alternatives dropped.
depends=$(field Depends | tr ',|' '\n\n' | sed -E 's/\(.*\)//; s/:[a-z0-9]+//; s/^ +//; s/ +$//' | grep -v '^$' | sort -u)
for needed in fonts-ipafont-gothic libqt6webenginecore6-bin qt6-translations-l10n libqt6webenginewidgets6 libqt6widgets6 \
              libqt6printsupport6 libcurl4 libc6 libstdc++6; do
  grep -qx "$needed" <<<"$depends" || fail "Depends lacks $needed: $(field Depends)"
done
# The program runs on this machine, so everything it depends on is installed here.
while read -r package; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    fail "Depends names $package, which is not an installed package here"
done <<<"$depends"

dpkg-deb -c "$deb" >"$out/contents"
# The listing is "MODE OWNER/GROUP SIZE DATE TIME PATH [-> TARGET]"; paths start with "./".
entry() {
  local mode=$1 path=$2
  awk -v mode="$mode" -v path="./$path" '$1 == mode && $2 == "root/root" && $6 == path { found = 1 }
                                         END { exit !found }' "$out/contents" ||
    fail "the package has no $mode root/root $path"
}
for program in marvik marvik-index marvik-settings; do
  entry -rwxr-xr-x "usr/lib/marvik/$program"
  entry lrwxrwxrwx "usr/bin/$program"
  grep -Fq "./usr/bin/$program -> ../lib/marvik/$program" "$out/contents" ||
    fail "usr/bin/$program does not point at ../lib/marvik/$program"
done
entry -rw-r--r-- usr/lib/marvik/engine.so
entry -rw-r--r-- usr/lib/marvik/installed
entry -rw-r--r-- usr/share/applications/marvik.desktop
for size in 16 32 48 64 128 256; do
  entry -rw-r--r-- "usr/share/icons/hicolor/${size}x${size}/apps/marvik.png"
done
entry -rw-r--r-- usr/share/man/man1/marvik-index.1.gz
entry -rw-r--r-- usr/share/doc/marvik/guide.html
awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' "$out/contents" || fail "entries not owned by root"
awk '/^d/ && $1 != "drwxr-xr-x" { print; bad = 1 } END { exit bad }' "$out/contents" || fail "folders not 0755"
# Nothing else: no test tools, no build files.
expected=$(printf '%s\n' ./usr/bin/marvik ./usr/bin/marvik-index ./usr/bin/marvik-settings \
  ./usr/lib/marvik/engine.so ./usr/lib/marvik/installed ./usr/lib/marvik/marvik ./usr/lib/marvik/marvik-index \
  ./usr/lib/marvik/marvik-settings ./usr/share/applications/marvik.desktop ./usr/share/man/man1/marvik-index.1.gz \
  ./usr/share/doc/marvik/guide.html ./usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/marvik.png | sort)
actual=$(awk '!/^d/ { print $6 }' "$out/contents" | sort)
[ "$actual" = "$expected" ] || fail "the package's files differ from the install layout: $(diff <(echo "$expected") <(echo "$actual"))"

dpkg-deb -x "$deb" "$out/root"
# Debug information stays out of the package.
for file in usr/lib/marvik/marvik usr/lib/marvik/marvik-index usr/lib/marvik/marvik-settings usr/lib/marvik/engine.so; do
  readelf -S "$out/root/$file" | grep -q '\.debug_info' && fail "$file is not stripped"
done
# libcurl is loaded on first use by its soname: no binary needs it at start or names a folder
# for it (the one it was found in at build time need not be where the package is installed).
for file in usr/lib/marvik/marvik usr/lib/marvik/marvik-index usr/lib/marvik/marvik-settings; do
  readelf -d "$out/root/$file" | grep -q 'NEEDED.*libcurl' && fail "$file needs libcurl at start"
  grep -aq '/libcurl\.so' "$out/root/$file" && fail "$file names a path to libcurl"
done
echo "deb test passed"
