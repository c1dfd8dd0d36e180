#!/usr/bin/env bash
# Real drag and drop under a virtual X server: a small Qt drag source stands in
# for a file manager, xdotool holds the mouse button and carries a picture,
# then a marker file, over to the window; the window must open the picture and
# draw the imported marker, and ask the source for a copy, never a move.
# Usage: punctara_drop.sh <punctara> <drag source>
set -euo pipefail
program=${1:?usage: $0 <punctara> <drag source>}
source_program=${2:?usage: $0 <punctara> <drag source>}
name=drop
. "$(dirname "$0")/x_session.sh"
require_tools
start_session

# A grey picture and a marker file with one red marker at (60, 50).
convert -size 300x200 xc:'#808080' "BMP3:$work/grey.bmp"
printf '; Color   X   Y\r\nR 60 50\r\n' >"$work/one.txt"

start_program "$program" '\[Empty\] - Punctara'
# The picture's top-left corner on the screen.
imageX=$X
imageY=$((Y + menu + 41))

# Carries the files from a fresh drag source to a point of the window and
# sets `action` to what the source reports. The source ends by itself once
# the target has finished with the drop (it still hands out the file names
# after the button is released), so it is waited for, not killed. With
# `late` set, the window is held still for a second across the release, as a
# loaded machine may hold it.
drag_to() {
  local x=$1 y=$2
  shift 2
  "$source_program" "$@" >"$work/source.out" 2>"$work/source.err" &
  local source_pid=$!
  pids+=("$source_pid")
  local source_window
  source_window=$(wait_window '^drag-source$') || fail "no drag source window: $(cat "$work/source.err")"
  xdotool windowmove --sync "$source_window" 900 600
  sleep 0.5
  xdotool mousemove 960 640 mousedown 1
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((960 + (x - 960) * step / 8)) $((640 + (y - 640) * step / 8))
    sleep 0.25
  done
  # The source drops only where the target's answer to the last position
  # accepted it; on a loaded machine give that answer time to arrive.
  sleep 1
  if [ -n "${late:-}" ]; then
    kill -STOP "$pid"
    xdotool mouseup 1
    sleep 1
    kill -CONT "$pid"
  else
    xdotool mouseup 1
  fi
  for _ in $(seq 400); do
    kill -0 "$source_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$source_pid" 2>/dev/null && fail "the drag source did not end after the drop"
  wait "$source_pid" || fail "the drag source ended with status $?: $(cat "$work/source.err")"
  action=$(cat "$work/source.out")
}

drag_to $((imageX + 150)) $((imageY + 100)) "$work/grey.bmp"
[ "$action" = copy ] || fail "the picture's drag ended with '$action', not copy"
captioned() { xdotool search --name "^$work/grey.bmp - Punctara\$" >/dev/null; }
eventually captioned || fail "the dropped picture did not open: caption '$(xdotool getwindowname "$window")'"

box="10x10+$((imageX + 55))+$((imageY + 45))"
[ "$(red_pixels "$box")" -eq 0 ] || fail "red pixels before the marker file was dropped"
# This drop reaches a window that answers late.
late=1 drag_to $((imageX + 200)) $((imageY + 150)) "$work/one.txt"
[ "$action" = copy ] || fail "the marker file's drag ended with '$action', not copy"
marked() { [ "$(red_pixels "$box")" -gt 20 ]; }
eventually marked || fail "no red marker at (60, 50) after dropping the marker file"

# Anything else is refused: the source hears that nothing was taken.
printf 'x' >"$work/notes.pdf"
drag_to $((imageX + 200)) $((imageY + 150)) "$work/notes.pdf"
[ "$action" = ignored ] || fail "a PDF drop ended with '$action', not ignored"
captioned || fail "the caption changed after a refused drop"
echo "drop: passed"
