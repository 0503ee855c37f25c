#!/usr/bin/env bash
# Installs the build into a temporary root and checks what a desktop sees there: the program
# folder, the commands in bin, the desktop entry, the icons and the manual page. Then starts the
# installed browser offscreen on a running index site, with its data in $XDG_DATA_HOME/marvik,
# waits for the first page and the index load, and checks that nothing was written into the
# install folder.
#
#   install_test.sh CMAKE BUILD_DIR INDEX_SITE
set -euo pipefail

cmake_command=$1
build=$2
index_site=$3

source "$(dirname "$0")/../support/scripttest.sh"
logs=(install.log site.out site.log marvik.out trace)
# The installed tree is read-only in places.
make_writable() { chmod -R u+w "$root" 2>/dev/null || true; }
script_test_extra_cleanup=make_writable
script_test_init marvik-install
set +m
prefix="$root/usr"
program_dir="$prefix/lib/marvik"

# --- The install. A strict umask shows that the folders get their modes from the install rules.
(umask 077 && "$cmake_command" --install "$build" --prefix "$prefix") >"$root/install.log" 2>&1 ||
  fail "cmake --install failed"

for file in marvik marvik-index marvik-settings; do
  [ -f "$program_dir/$file" ] && [ -x "$program_dir/$file" ] || fail "$program_dir/$file is not an executable"
  link="$prefix/bin/$file"
  [ -L "$link" ] || fail "$link is not a symbolic link"
  case "$(readlink "$link")" in
    /*) fail "$link points at an absolute path: $(readlink "$link")" ;;
  esac
  [ "$(readlink -f "$link")" = "$(readlink -f "$program_dir/$file")" ] || fail "$link does not lead to $program_dir/$file"
done
[ -f "$program_dir/engine.so" ] || fail "engine.so is not beside the program"
[ -f "$program_dir/installed" ] || fail "the install marker is not beside the program"

desktop="$prefix/share/applications/marvik.desktop"
[ -f "$desktop" ] || fail "no desktop entry"
for line in '^\[Desktop Entry\]$' '^Type=Application$' '^Name=Marvik$' '^Name\[ja\]=.' '^GenericName=Web Browser$' \
            '^Exec=marvik %U$' '^Icon=marvik$' '^Categories=([^;]*;)*WebBrowser;' '^MimeType=([^;]*;)*text/html;' \
            '^MimeType=([^;]*;)*x-scheme-handler/http;' '^MimeType=([^;]*;)*x-scheme-handler/https;'; do
  grep -Eq "$line" "$desktop" || fail "desktop entry has no line matching $line"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
fi

for size in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/marvik.png"
  [ -f "$icon" ] || fail "no $icon"
  # The PNG signature, then the IHDR chunk's width and height as 4-byte big-endian numbers.
  [ "$(od -An -tx1 -N8 "$icon" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$icon is not a PNG file"
  read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$icon")
  width=$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4))
  height=$(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "$icon is ${width}x$height, not ${size}x$size"
done

# The user guide, where the program looks for it from its own folder.
guide="$prefix/share/doc/marvik/guide.html"
[ -f "$guide" ] || fail "no user guide at $guide"
[ "$(readlink -f "$program_dir/../../share/doc/marvik/guide.html")" = "$(readlink -f "$guide")" ] ||
  fail "the user guide is not at ../../share/doc/marvik from the program folder"
grep -q '<title>Marvik' "$guide" || fail "the user guide has no title"

manual="$prefix/share/man/man1/marvik-index.1.gz"
gzip -t "$manual" 2>/dev/null || fail "no gzip-compressed manual page at $manual"
gzip -dc "$manual" | grep -q '^\.TH MARVIK-INDEX 1 ' || fail "the manual page has no .TH MARVIK-INDEX 1 line"
if command -v groff >/dev/null; then
  warnings=$(gzip -dc "$manual" | groff -man -ww -z 2>&1) || true
  [ -z "$warnings" ] || fail "groff warns about the manual page: $warnings"
fi

# The folders and files that are Marvik's own are readable by everyone whatever the umask; the
# shared folders (bin, share/applications, ...) are left to the umask, as they exist already
# in a real prefix.
while read -r mode path; do
  case "$path" in
    "$program_dir"/marvik*) want=755 ;;
    "$program_dir" | */hicolor | */hicolor/* | */doc/marvik) [ -d "$path" ] && want=755 || want=644 ;;
    *) want=644 ;;
  esac
  [ "$mode" = "$want" ] || fail "$path has mode $mode, not $want"
done < <(find "$program_dir" "$prefix/share/icons/hicolor" "$desktop" "$manual" "$(dirname "$guide")" -printf '%m %p\n')

# --- The installed program on a running index site, its data in $XDG_DATA_HOME/marvik.
set -m  # each server or program started here gets a process group of its own, for stop_group
start_index_site --log "$root/site.log"

mkdir -p "$root/home" "$root/config" "$root/cache" "$root/share/marvik" "$root/runtime"
chmod 700 "$root/runtime"
data="$root/share/marvik"
settings="$prefix/bin/marvik-settings"
"$settings" --ini "$data/data.ini" Main home Original_Setting
"$settings" --ini "$data/data.ini" Main HomeURL "${url}start.html"
"$settings" --ini "$data/data.ini" Main ZelURL "${url}orvantis/"
[ "$("$settings" --ini "$data/data.ini" Main HomeURL)" = "${url}start.html" ] || fail "marvik-settings did not write data.ini"

snapshot() { find "$prefix" -printf '%p %y %m %s %T@ %l\n' | sort; }
snapshot >"$root/before"

env -u MARVIK_DATA_DIR HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_CACHE_HOME="$root/cache" \
    XDG_DATA_HOME="$root/share" XDG_RUNTIME_DIR="$root/runtime" QT_QPA_PLATFORM=offscreen \
    MARVIK_STARTUP_TRACE="$root/trace" "$prefix/bin/marvik" >"$root/marvik.out" 2>&1 &
marvik_pid=$!
started
set +m

wait_for 60 "first page loaded" grep -qs '^loaded ' "$root/trace"
# The browser profile exists by now; it must not be in the install folder.
snapshot | diff "$root/before" - >&2 || fail "the program wrote into its install folder"
index_load() {
  grep -qs '"path":"/orvantis/".*"User-Agent":"Marvik"' "$root/site.log" && [ -s "$data/_orvantis_.zel" ]
}
wait_for 60 "index load by the program" index_load
stop_group "$marvik_pid"
marvik_pid=""

grep -F 'engine.so' "$root/marvik.out" && fail "the program could not use engine.so"
[ -d "$data/browser" ] || fail "the browser profile is not in the data folder"

# The installed tool finds engine.so beside its real path and reads what the program stored.
"$prefix/bin/marvik-index" --file "$data/_orvantis_.zel" >"$root/articles" 2>"$root/index.err" ||
  fail "marvik-index --file failed: $(cat "$root/index.err")"
[ -s "$root/articles" ] || fail "marvik-index found no articles in the program's copy"
awk -F '\t' 'NF != 6 { exit 1 }' "$root/articles" || fail "marvik-index printed a line without six fields"
env -u MARVIK_DATA_DIR HOME="$root/home" XDG_DATA_HOME="$root/share" \
    "$prefix/bin/marvik-index" "${url}orvantis/" >/dev/null 2>"$root/index.err" ||
  fail "marvik-index URL failed: $(cat "$root/index.err")"

snapshot >"$root/after"
diff "$root/before" "$root/after" >&2 || fail "something was written into the install folder"
echo "install test passed"
