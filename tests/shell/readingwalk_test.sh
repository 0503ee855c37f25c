#!/usr/bin/env bash
# A reader's day with the real program under a real X server (Xvfb, no window manager) on the
# demo index site, driven by real key presses and clicks (xdotool) and read back as a screen
# reader gets it (the accessibility tree over AT-SPI on a private session bus) and as the eye
# sees it (a screenshot of the tree's rows: Qt tells a screen reader no font of a tree's row, so
# the weight is read from the screen, row by row against the same row drawn earlier):
#  1. on a fresh data folder, F8 and the arrows expand two date groups, a click opens the first
#     article of each; Alt+F then X ends the program;
#  2. started again on that folder, those two rows are drawn lighter than they were (the normal
#     weight), every other row as before (bold), and both groups count one unread less;
#     Ctrl+Shift+N in the page opens the first unread article after the selected group, and the
#     next press the one after it (the site's log shows both requests, the caption their
#     titles); Ctrl+Shift+F and a word typed narrow the tree to the articles with that word,
#     and Enter opens the first of them;
#  3. started again with a reload every "minute" (MARVIK_REFRESH_SECONDS makes it seconds),
#     the groups expanded and the article selected are where they were after the timed reload
#     has rebuilt the tree.
#
#   readingwalk_test.sh MARVIK INDEX_SITE MARVIK_SETTINGS
set -euo pipefail

marvik=$1
index_site=$2
settings=$3

support="$(dirname "$0")/../support"
source "$support/scripttest.sh"
require_tools Xvfb xdotool dbus-daemon import
require_accessibility_bus
logs=(xvfb.out site.out marvik.out accessible.err rows caption)
script_test_init marvik-readingwalk

tree='Orvantis の記事'
caption_prefix='marvik v.1.10 - '  # as caption_is compares it

accessible() { /usr/bin/python3 "$support/accessibletree.py" "$@"; }

# Reads the tree's rows into $root/rows (see accessibletree.py for the columns); false while
# the program has no such tree on the accessibility bus (yet).
read_rows() {
  accessible rows "$tree" >"$root/rows.new" 2>"$root/accessible.err" && mv "$root/rows.new" "$root/rows"
}
# The rows' texts without the groups' counts.
row_texts() { cut -f 4 "${1:-$root/rows}" | sed 's/ ([0-9]*)$//'; }
# The rows' FLAGS and TEXT only: what a rebuild that keeps the tree's state leaves as it was.
row_state() { awk -F'\t' -v OFS='\t' '{ gsub(/f/, "", $1); print $1, $4 }' "${1:-$root/rows}"; }
# The nth group's row (1 is the first), and its article rows, of $root/rows or of a copy.
group_line() { awk -F'\t' -v n="$1" '$1 ~ /g/ && ++g == n' "${2:-$root/rows}"; }
articles_of() { awk -F'\t' -v n="$1" '$1 ~ /g/ { g++; next } g == n' "${2:-$root/rows}"; }
group_rows() { awk -F'\t' '$1 ~ /g/' "${1:-$root/rows}"; }
article_rows() { awk -F'\t' '$1 !~ /g/' "${1:-$root/rows}"; }
text_of() { cut -f 4 <<<"$1"; }
box_of() { cut -f 2 <<<"$1"; }
# The unread count a group's text ends with, " (N)"; 0 when it has none.
count_of() {
  local text
  text=$(text_of "$1")
  [[ $text =~ \ \(([0-9]+)\)$ ]] && echo "${BASH_REMATCH[1]}" || echo 0
}
label_of() { text_of "$1" | sed 's/ ([0-9]*)$//'; }

groups_loaded() { read_rows && [ "$(awk -F'\t' '$1 ~ /g/' "$root/rows" | wc -l)" -ge 3 ]; }
group_expanded() { read_rows && [[ $(group_line "$1" | cut -f 1) == *e* ]]; }
# The keyboard's row (focused) and the selected one.
group_focused() { read_rows && [[ $(group_line "$1" | cut -f 1) == *f* ]]; }
group_selected() { read_rows && [[ $(group_line "$1" | cut -f 1) == *s* ]]; }

# Clicks the middle of a row's box (screen coordinates). Two clicks on one spot within the
# double-click interval (Qt's 400 ms; no desktop's settings change it under this X server) are
# a double click, which expands or collapses a group: a fast machine clicks a group again for
# the next step within it. So a click comes at least 500 ms after the one before.
last_click_ms=0
click_row() {
  local x y w h since
  IFS=, read -r x y w h <<<"$(box_of "$1")"
  since=$(($(date +%s%3N) - last_click_ms))
  if [ "$since" -lt 500 ]; then sleep "0.$(printf %03d $((500 - since)))"; fi
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
  last_click_ms=$(date +%s%3N)
}

# The main window, named after its active tab's page.
main_window() { xdotool search --onlyvisible --name "^Marvik v" 2>/dev/null | head -n 1 | grep .; }
caption() { xdotool getwindowname "$main" 2>/dev/null; }
# The caption shows the page's title, "TITLE - SOURCE" as the site makes it, or the tree's text
# for a page without one. The tree shows titles' ASCII letters small and the lines of a title
# of two lines joined without the space the page's title has between them.
caption_is() {
  local shown title
  caption | LC_ALL=C tr A-Z a-z >"$root/caption"
  shown=$(tr -d ' ' <"$root/caption")
  title="$(tr -d ' ' <<<"$caption_prefix")[$(tr -d ' ' <<<"$1")"
  [ "$shown" = "$title]" ] || [[ $shown == "$title-"* ]]
}

article_requests() { grep -c '"path":"/articles/' "$root/site.log" || true; }
index_requests() { grep -c '"path":"/orvantis/"' "$root/site.log" || true; }
newer_article_request() { [ "$(article_requests)" -gt "$1" ]; }

# Waits until the page titled `title` is shown and the site was asked for an article since
# `before` article requests.
wait_opened() {
  local title=$1 before=$2
  wait_for 30 "page $title" caption_is "$title"
  wait_for 10 "request of $title in the site's log" newer_article_request "$before"
}

# The articles open in the current tab: the tab strip still has one tab.
one_tab() {
  local tabs
  tabs=$(accessible text "page tab") || fail "no tab strip over the accessibility bus"
  [ "$(wc -l <<<"$tabs")" -eq 1 ] || fail "the articles did not open in the one tab: $tabs"
}

# Starts the program on the data folder (extra environment as arguments) and waits for its
# tree's groups on the accessibility bus.
start_marvik() {
  set -m  # a process group of its own, which the cleanup stops
  env "$@" HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_CACHE_HOME="$root/cache" \
      XDG_RUNTIME_DIR="$root/runtime" MARVIK_DATA_DIR="$root/data" QT_QPA_PLATFORM=xcb \
      QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$marvik" >>"$root/marvik.out" 2>&1 &
  marvik_pid=$!
  started
  set +m
  wait_for 60 "main window" main_window >/dev/null
  main=$(main_window)
  wait_for 60 "the tree's date groups" groups_loaded
}

# How much ink each article row's text takes on the screen now, one "INK<TAB>TEXT" a line. The
# box starts after the row's icon (as wide as the row is high), so that only the text counts.
article_ink() {
  import -window root -depth 8 "$root/screen.ppm"
  local boxes=() line x y w h
  while IFS= read -r line; do
    IFS=, read -r x y w h <<<"$(box_of "$line")"
    boxes+=("$((x + h)),$y,$((w - h)),$h")
  done < <(article_rows)
  paste <(accessible ink "$root/screen.ppm" "${boxes[@]}") <(article_rows | cut -f 4)
}

# The rows of the tree once the program has answered with a whole set (a rebuild between two
# questions replaces the rows asked after).
read_rows_settled() {
  for _ in $(seq 20); do
    read_rows && return 0
    sleep 0.1
  done
  fail "no answer from the tree over the accessibility bus"
}
selected_is() { read_rows && [ "$(awk -F'\t' '$1 ~ /s/ { print $4 }' "$root/rows")" = "$1" ]; }
# Makes the nth group current by a click on it (opening a group opens nothing) and expands it
# by Right, unless it is expanded already.
expand_group() {
  local n=$1
  click_row "$(group_line "$n")"
  wait_for 10 "group $n selected by a click" group_selected "$n"
  group_expanded "$n" && return 0
  xdotool key Right
  wait_for 10 "group $n expanded by Right" group_expanded "$n"
}

start_xvfb
start_session_bus
# Every reload of the top page gets the page in full, so that each one rebuilds the tree.
start_index_site --log "$root/site.log" --validators off

new_data_folder start.html
"$settings" --ini "$ini" Tree TreeView Date
"$settings" --ini "$ini" Tree DateFormat %Y/%m/%d
# A click on an article opens it (the tree's open mode "when selected").
"$settings" --ini "$ini" Tree OpenMode Selected

# --- 1. Two articles read on a fresh data folder.
start_marvik
cp "$root/rows" "$root/rows.fresh"
all=0
while IFS= read -r line; do all=$((all + $(count_of "$line"))); done < <(group_rows)
click_into_page
xdotool key F8
wait_for 10 "the first group focused after F8" group_focused 1
xdotool key Down
wait_for 10 "the second group focused after Down" group_focused 2
xdotool key Right
wait_for 10 "the second group expanded by Right" group_expanded 2
xdotool key Up
wait_for 10 "the first group focused after Up" group_focused 1
xdotool key Right
wait_for 10 "the first group expanded by Right" group_expanded 1
read_rows_settled
for g in 1 2; do
  [ "$(articles_of $g | wc -l)" -ge 3 ] || fail "group $g shows fewer than three articles"
  [ "$(count_of "$(group_line $g)")" -eq "$(articles_of $g | wc -l)" ] ||
    fail "on a fresh data folder group $g does not count all its articles unread: $(text_of "$(group_line $g)")"
done
cp "$root/rows" "$root/rows.unread"
article_ink >"$root/ink.unread"
first=$(articles_of 1 | head -n 1)
second=$(articles_of 2 | head -n 1)
before=$(article_requests)
click_row "$first"
wait_opened "$(text_of "$first")" "$before"
before=$(article_requests)
click_row "$second"
wait_opened "$(text_of "$second")" "$before"
quit_marvik

# --- 2. Started again: the marks kept, next unread, the filter.
start_marvik
for g in 1 2; do
  [ "$(label_of "$(group_line $g)")" = "$(label_of "$(group_line $g "$root/rows.unread")")" ] ||
    fail "group $g is $(text_of "$(group_line $g)") after the restart"
done
group_expanded 2 || expand_group 2
group_expanded 1 || expand_group 1
# The selection on a group, so that no article row is drawn highlighted.
click_row "$(group_line 1)"
wait_for 10 "the first group selected by a click" group_selected 1
read_rows_settled
[ "$(row_texts)" = "$(row_texts "$root/rows.unread")" ] ||
  fail "the tree shows other rows after the restart: $(diff <(row_texts "$root/rows.unread") <(row_texts))"
g=0
while IFS= read -r line; do
  g=$((g + 1))
  was=$(count_of "$(group_line $g "$root/rows.fresh")")
  [ $g -le 2 ] && was=$((was - 1))
  [ "$(count_of "$line")" -eq "$was" ] || fail "after the restart group $g counts $(count_of "$line"), not $was"
done < <(group_rows)
article_ink >"$root/ink.read"
# The ink of the same text in the same place: a row drawn in the normal weight takes clearly
# less than it took bold; a row still bold takes about as much.
while IFS=$'\t' read -r bold title now _; do
  if [ "$title" = "$(text_of "$first")" ] || [ "$title" = "$(text_of "$second")" ]; then
    [ $((now * 100)) -le $((bold * 85)) ] || fail "read article $title is not drawn lighter ($now, bold $bold)"
  else
    [ $((now * 100)) -ge $((bold * 95)) ] || fail "unread article $title is drawn lighter ($now, bold $bold)"
  fi
done < <(paste "$root/ink.unread" "$root/ink.read")

# Ctrl+Shift+N in the page: the group's first article is read, so its second opens, then its
# third.
next1=$(articles_of 1 | sed -n 2p)
next2=$(articles_of 1 | sed -n 3p)
click_into_page
before=$(article_requests)
xdotool key ctrl+shift+n
wait_opened "$(text_of "$next1")" "$before"
before=$(article_requests)
xdotool key ctrl+shift+n
wait_opened "$(text_of "$next2")" "$before"
one_tab
wait_for 10 "$(text_of "$next2") selected" selected_is "$(text_of "$next2")"
now=$(count_of "$(group_line 1)")
[ "$now" -eq $(($(count_of "$(group_line 1 "$root/rows.fresh")") - 3)) ] ||
  fail "group 1 counts $now unread after next unread twice"

# The filter: a product code of a title not opened yet (so that its page is fetched), which no
# source name has; typed in capitals, which the tree shows small.
opened=$(printf '%s\n' "$(text_of "$first")" "$(text_of "$second")" "$(text_of "$next1")" "$(text_of "$next2")")
word=""
for candidate in $(article_rows | cut -f 4 | grep -oE '[a-z]+-[0-9]{3,}'); do
  grep -qF -- "$candidate" <<<"$opened" || { word=$candidate; break; }
done
[ -n "$word" ] || fail "no product code in the titles of the unread articles"
narrowed() {
  read_rows || return 1
  local articles
  articles=$(article_rows | cut -f 4)
  [ -n "$articles" ] && ! grep -vqF -- "$word" <<<"$articles" && [ "$(wc -l <<<"$articles")" -lt "$all" ] &&
    ! group_rows | cut -f 1 | grep -qv e
}
# Every article with the word that the two expanded groups showed is among the matches.
no_match_lost() {
  local title
  while IFS= read -r title; do
    article_rows | cut -f 4 | grep -qxF -- "$title" || fail "the filter for $word hides $title"
  done < <(article_rows "$root/rows.unread" | cut -f 4 | grep -F -- "$word")
}
xdotool key ctrl+shift+f
sleep 0.3  # the focus moves into the box before the letters follow
xdotool type --delay 50 "${word^^}"
wait_for 20 "the tree narrowed to the articles with ${word^^}" narrowed
no_match_lost
match=$(article_rows | head -n 1)
before=$(article_requests)
xdotool key Return
wait_opened "$(text_of "$match")" "$before"
one_tab
quit_marvik

# --- 3. A timed reload keeps the expanded groups and the selection.
"$settings" --ini "$ini" Reading RefreshMinutes 1
start_marvik MARVIK_REFRESH_SECONDS=3
group_expanded 3 || expand_group 3
chosen=$(articles_of 3 | sed -n 2p)
before=$(article_requests)
click_row "$chosen"
wait_opened "$(text_of "$chosen")" "$before"
wait_for 10 "$(text_of "$chosen") selected" selected_is "$(text_of "$chosen")"
xdotool mousemove --window "$main" 5 5  # no tooltip over the rows
# The state the reader left, and the rows' objects, which a rebuild replaces.
read_rows_settled
cp "$root/rows" "$root/rows.kept"
reloads=$(index_requests)
rebuilt() {
  [ "$(index_requests)" -gt "$reloads" ] && read_rows &&
    [ -z "$(comm -12 <(cut -f 3 "$root/rows.kept" | sort) <(cut -f 3 "$root/rows" | sort))" ]
}
wait_for 30 "a timed reload of the top page that rebuilds the tree" rebuilt
[ "$(row_state)" = "$(row_state "$root/rows.kept")" ] ||
  fail "the timed reload did not keep the tree's state: $(diff <(row_state "$root/rows.kept") <(row_state))"
quit_marvik
echo "PASS: read marks across a restart, next unread, the filter and a timed reload, as a user"
