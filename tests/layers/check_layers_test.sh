#!/usr/bin/env bash
# The layer check on small source trees: each case writes a few files into an empty tree and
# says whether the check must pass or fail, and which file it must name.
#   bash check_layers_test.sh CHECK_SCRIPT
set -uo pipefail
check="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0

# put TREE PATH LINE...: writes the lines into TREE/PATH.
put() {
  local tree="$1" path="$2"
  shift 2
  mkdir -p "$tree/$(dirname "$path")"
  printf '%s\n' "$@" >"$tree/$path"
}

# expect NAME pass|fail [NAMED_FILE]: runs the check on the case's tree.
expect() {
  local name="$1" want="$2" named="${3:-}" tree="$scratch/$1" output rc
  output="$(bash "$check" "$tree" 2>&1)"
  rc=$?
  local got=pass
  [ "$rc" -ne 0 ] && got=fail
  if [ "$got" != "$want" ]; then
    echo "FAIL $name: the check gave $got (rc $rc), expected $want"$'\n'"$output"
    failures=$((failures + 1))
  elif [ -n "$named" ] && ! grep -q "^$named:" <<<"$output"; then
    echo "FAIL $name: the check did not name $named"$'\n'"$output"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

core=marvik/index/store.cpp

t="$scratch/clean"
put "$t" marvik/platform/clock.h '#pragma once' '#include <string>'
put "$t" $core '#include "marvik/platform/clock.h"' '#include <queue>' '#include "store.h"'
put "$t" marvik/index/store.h '#pragma once'
put "$t" marvik/tree/content.h '#pragma once' '#include <vector>'
put "$t" marvik/tree/model.h '#pragma once' '#include "marvik/tree/content.h"' '#include <QAbstractItemModel>'
put "$t" marvik/refresh/refresher.cpp '#include "marvik/tree/content.h"' '#include "marvik/res/resourceids.h"'
put "$t" marvik/res/resourceids.h '#pragma once'
put "$t" marvik/shell/mainframe.cpp '#include <QMainWindow>' '#include "marvik/tree/model.h"'
put "$t" tools/marvik-icons/main.cpp '#include <QImage>'
put "$t" cmake/Options.cmake '# a module'
expect clean pass

t="$scratch/qt_in_core"
put "$t" $core '#include <string>' '#  include <QString>'
expect qt_in_core fail $core

t="$scratch/qt_module_path_in_engine"
put "$t" engine/zel.cpp '#include <QtCore/QString>'
expect qt_module_path_in_engine fail engine/zel.cpp

t="$scratch/qt_lowercase_header_in_tool"
put "$t" tools/index-site/main.cpp '#include <qglobal.h>'
expect qt_lowercase_header_in_tool fail tools/index-site/main.cpp

t="$scratch/shell_header_without_qt"
put "$t" marvik/shell/commandtarget.h '#pragma once'
put "$t" $core '#include "marvik/shell/commandtarget.h"'
expect shell_header_without_qt fail $core

t="$scratch/settings_sheet_header"
put "$t" marvik/settings/sheet/treepage.h '#pragma once'
put "$t" marvik/settings/appsettings.cpp '#include "marvik/settings/sheet/treepage.h"'
expect settings_sheet_header fail marvik/settings/appsettings.cpp

t="$scratch/tree_header_with_qt"
put "$t" marvik/tree/model.h '#pragma once' '#include <QAbstractItemModel>'
put "$t" $core '#include "marvik/tree/model.h"'
expect tree_header_with_qt fail $core

t="$scratch/qt_two_headers_down"
put "$t" marvik/res/qcodepage.h '#pragma once' '#include <QString>'
put "$t" marvik/res/text.h '#pragma once' '#include "qcodepage.h"'
put "$t" marvik/tree/builder.h '#pragma once' '#include "marvik/res/text.h"'
put "$t" marvik/notices/outline.cpp '#include "marvik/tree/builder.h"'
expect qt_two_headers_down fail marvik/notices/outline.cpp

t="$scratch/include_cycle_without_qt"
put "$t" marvik/tree/a.h '#pragma once' '#include "b.h"'
put "$t" marvik/tree/b.h '#pragma once' '#include "a.h"'
put "$t" $core '#include "marvik/tree/a.h"'
expect include_cycle_without_qt pass

t="$scratch/side_build_file"
put "$t" marvik/shell/tabstrip.cmake 'target_sources(marvik_shell PRIVATE tabbar.cpp)'
expect side_build_file fail marvik/shell/tabstrip.cmake

t="$scratch/side_build_file_of_tests"
put "$t" tests/dialogs/debug.cmake 'add_executable(debugdlg_tests debugdlg_test.cpp)'
expect side_build_file_of_tests fail tests/dialogs/debug.cmake

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
