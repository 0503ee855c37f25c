#!/usr/bin/env bash
# Checks the layering of the sources: the core (everything without widgets) includes no Qt header
# and no header of the GUI layer, and every folder's build is its own CMakeLists.txt.
#   bash scripts/check-layers.sh [ROOT]     ROOT: the source tree (default: this one)
# Prints each violation as "file: what" and exits 1 when there is one.
#
# The GUI layer: the shell, the dialogs, the settings sheet, the program's main.cpp and the icon
# tool are GUI throughout. The tree and the resources are mixed: a header there is GUI when it
# includes a Qt header or a GUI header, directly or through other headers, so that their Qt-free
# parts (the tree's content, the resource ids) stay usable by the core. Everything else under
# engine/, marvik/ and tools/ is core.
set -euo pipefail
root="$(cd "${1:-$(dirname "$0")/..}" && pwd)"
cd "$root"

qt_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(Q[A-Za-z]|Qt[A-Za-z]*/|q[a-z0-9_]*\.h>)'
project_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)"'

is_gui_throughout() {
  case "$1" in
    marvik/shell/* | marvik/dialogs/* | marvik/settings/sheet/* | marvik/main.cpp | tools/marvik-icons/*) return 0 ;;
  esac
  return 1
}
is_mixed() {
  case "$1" in
    marvik/tree/* | marvik/res/*) return 0 ;;
  esac
  return 1
}

# The project file an include names, seen from `from`: beside it first, then from the root.
resolve() {
  local from="$1" name="$2" beside
  beside="$(dirname "$from")/$name"
  if [ -f "$beside" ]; then
    realpath --relative-to="$root" "$beside"
  elif [ -f "$name" ]; then
    printf '%s\n' "$name"
  fi
}

# Whether `file` is a GUI file; the answers are kept, and a file being looked at counts as
# Qt-free until it is known, so that include cycles end.
declare -A gui_answer=()
is_gui() {
  local file="$1"
  if is_gui_throughout "$file"; then return 0; fi
  if ! is_mixed "$file"; then return 1; fi
  if [ -n "${gui_answer[$file]:-}" ]; then [ "${gui_answer[$file]}" = yes ]; return; fi
  gui_answer[$file]=no
  if grep -Eq "$qt_include" "$file"; then gui_answer[$file]=yes; return 0; fi
  local name target
  while IFS= read -r name; do
    target="$(resolve "$file" "$name")"
    if [ -n "$target" ] && is_gui "$target"; then gui_answer[$file]=yes; return 0; fi
  done < <(sed -nE "s/$project_include/\\1/p" "$file")
  return 1
}

failures=0
fail() {
  printf '%s\n' "$1" >&2
  failures=$((failures + 1))
}

sources=()
for top in engine marvik tools; do
  [ -d "$top" ] || continue
  while IFS= read -r file; do sources+=("$file"); done < <(
    find "$top" -type f \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) | sort)
done

for file in "${sources[@]}"; do
  if is_gui_throughout "$file" || is_mixed "$file"; then continue; fi
  while IFS= read -r line; do
    fail "$file: the core includes a Qt header: $line"
  done < <(grep -E "$qt_include" "$file" || true)
  while IFS= read -r name; do
    target="$(resolve "$file" "$name")"
    if [ -n "$target" ] && is_gui "$target"; then
      fail "$file: the core includes a header of the GUI layer: $name"
    fi
  done < <(sed -nE "s/$project_include/\\1/p" "$file")
done

# A folder's build lives in its CMakeLists.txt; .cmake files are the project's modules in cmake/.
# A side file that a CMakeLists.txt includes drops its part silently when it goes missing.
while IFS= read -r file; do
  fail "$file: a side build file; list its part in the folder's CMakeLists.txt instead"
done < <(for top in engine marvik tools tests bench fuzz; do
           [ -d "$top" ] && find "$top" -name '*.cmake'
         done | sort)

if [ "$failures" -gt 0 ]; then
  echo "check-layers: $failures violation(s)" >&2
  exit 1
fi
echo "check-layers: ${#sources[@]} sources, no violations"
