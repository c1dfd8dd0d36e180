#!/usr/bin/env bash
# Real-window smoke test: runs the built program under a virtual X server,
# finds its window by caption, places a marker with a click, opens and closes
# a dialog by its shortcut, and ends the program through the menu.
# Usage: punctara_smoke.sh <path to the built punctara>
set -euo pipefail

program=${1:?usage: $0 <punctara binary>}
name=smoke
. "$(dirname "$0")/x_session.sh"
require_tools
start_session

gone() { ! xdotool search --name "$1" >/dev/null 2>&1; }

# The title comes from the executable's file name: run it under an old-style
# name to see the whole rule at work.
cp "$program" "$work/PUNCTARA.EXE"
start_program "$work/PUNCTARA.EXE" '\[Empty\] - Punctara'
caption=$(xdotool getwindowname "$window")
[ "$caption" = "[Empty] - Punctara" ] || fail "caption is '$caption'"
[ "$WIDTH" -eq 634 ] || fail "client width is $WIDTH, not 634"

painted() {
  import -window root "$work/start.png"
  [ -s "$work/start.png" ] || return 1
  local spread
  spread=$(convert "$work/start.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -format '%[fx:standard_deviation]' info:)
  awk -v s="$spread" 'BEGIN { exit !(s > 0.01) }'
}
eventually painted || fail "the window area stays one flat colour"

# A left click on the image places a red marker centred on the click.
clickX=$((X + 120))
clickY=$((Y + menu + 41 + 120))
box="12x12+$((clickX - 6))+$((clickY - 6))"
[ "$(red_pixels "$box")" -eq 0 ] || fail "red pixels before any marker was placed"
xdotool mousemove "$clickX" "$clickY" click 1
marked() { [ "$(red_pixels "$box")" -gt 100 ]; }
eventually marked || fail "no red marker under the click"

# Control with E works even with the focus in the size field, whose line
# editing would otherwise take the key.
xdotool mousemove "$((X + 570))" "$((Y + menu + 20))" click 1
sleep 0.2
xdotool key ctrl+e
wait_window '^Export markers to a text file$' >/dev/null || fail "Ctrl+E in the size field opened no export dialog"
# Esc, again until the dialog has the keyboard and closes (Esc does nothing
# in the main window).
escape_closes() {
  xdotool key Escape
  sleep 0.1
  gone '^Export markers to a text file$'
}
eventually escape_closes || fail "the export dialog did not close"
xdotool search --name '^\[Empty\] - Punctara$' >/dev/null || fail "the caption changed"

# File > Exit by its access keys ends the program at once. There is no window
# manager to give the main window the keyboard back: a click on the panel
# does (and closes a menu left open by an earlier try).
exit_through_menu() {
  xdotool mousemove "$((X + 5))" "$((Y + menu + 5))" click 1
  sleep 0.2
  xdotool key alt+f
  sleep 0.4
  xdotool key x
  sleep 0.4
  ! kill -0 "$pid" 2>/dev/null
}
eventually exit_through_menu || true
if kill -0 "$pid" 2>/dev/null; then fail "still running after File > Exit"; fi
wait "$pid" || fail "exit status $?"
pids=()
echo "smoke: passed"
