#!/usr/bin/env bash
# Real drag and drop under a virtual X server: a small Qt drag source stands in
# for a file manager, xdotool holds the mouse button and carries a picture,
# then a marker file, over to the window; the window must open the picture and
# draw the imported marker, and ask the source for a copy, never a move.
# Usage: punctara_drop.sh <punctara> <drag source>
set -euo pipefail
program=${1:?usage: $0 <punctara> <drag source>}
source_program=${2:?usage: $0 <punctara> <drag source>}
skip=77

for tool in xvfb-run xauth xdotool import convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "drop: $tool is missing (scripts/install-deps installs it); skipped" >&2
    exit $skip
  fi
done
# A drag between two X clients depends on the server's timing; on a loaded
# machine one attempt in a few can lose the drop, so a failure is retried
# twice in a fresh server before it counts.
if [ -z "${PUNCTARA_DROP_ATTEMPT:-}" ]; then
  for attempt in 1 2 3; do
    PUNCTARA_DROP_ATTEMPT=$attempt "$0" "$@" && exit 0
    status=$?
    [ "$status" -eq "$skip" ] && exit "$skip"
    echo "drop: attempt $attempt failed" >&2
  done
  exit 1
fi
if [ -z "${PUNCTARA_DROP_DISPLAY:-}" ]; then
  export PUNCTARA_DROP_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

work=$(mktemp -d)
# The program keeps its markers for recovery under XDG_STATE_HOME: keep that
# inside the scratch folder, never in the real home.
export XDG_STATE_HOME="$work/state"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "drop: FAIL: $*" >&2
  import -window root "${TMPDIR:-/tmp}/punctara-drop-failure.png" 2>/dev/null &&
    echo "drop: screenshot at ${TMPDIR:-/tmp}/punctara-drop-failure.png" >&2
  exit 1
}
wait_window() {
  for _ in $(seq 100); do
    xdotool search --name "$1" 2>/dev/null | head -n 1 && return 0
    sleep 0.1
  done
  return 1
}
eventually() {
  for _ in $(seq 50); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}
red_pixels() {
  import -window root "$work/shot.png"
  convert "$work/shot.png" -crop "$1" +repage txt:- | grep -ci '#FF0000' || true
}

# A grey picture and a marker file with one red marker at (60, 50).
convert -size 300x200 xc:'#808080' "BMP3:$work/grey.bmp"
printf '; Color   X   Y\r\nR 60 50\r\n' >"$work/one.txt"

"$program" >"$work/punctara.log" 2>&1 &
pids+=($!)
window=$(wait_window '\[Empty\] - Punctara') || fail "no main window"
eval "$(xdotool getwindowgeometry --shell "$window")"
menu=$((HEIGHT - 453))
# The picture's top-left corner on the screen.
imageX=$X
imageY=$((Y + menu + 41))

# Carries the files from a fresh drag source to a point of the window; prints
# the action the source reports.
drag_to() {
  local x=$1 y=$2
  shift 2
  "$source_program" "$@" >"$work/source.out" 2>"$work/source.err" &
  local source_pid=$!
  pids+=("$source_pid")
  local source_window
  source_window=$(wait_window '^drag-source$') || fail "no drag source window"
  xdotool windowmove --sync "$source_window" 900 600
  sleep 0.5
  xdotool mousemove 960 640 mousedown 1
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((960 + (x - 960) * step / 8)) $((640 + (y - 640) * step / 8))
    sleep 0.25
  done
  # The target answers each position; on a loaded machine give it time
  # before the drop.
  sleep 1
  xdotool mouseup 1
  for _ in $(seq 50); do
    [ -s "$work/source.out" ] && break
    sleep 0.1
  done
  kill "$source_pid" 2>/dev/null || true
  wait "$source_pid" 2>/dev/null || true
  cat "$work/source.out"
}

action=$(drag_to $((imageX + 150)) $((imageY + 100)) "$work/grey.bmp")
[ "$action" = copy ] || fail "the picture's drag ended with '$action', not copy"
captioned() { xdotool search --name "^$work/grey.bmp - Punctara\$" >/dev/null; }
eventually captioned || fail "the dropped picture did not open: caption '$(xdotool getwindowname "$window")'"

box="10x10+$((imageX + 55))+$((imageY + 45))"
[ "$(red_pixels "$box")" -eq 0 ] || fail "red pixels before the marker file was dropped"
action=$(drag_to $((imageX + 200)) $((imageY + 150)) "$work/one.txt")
[ "$action" = copy ] || fail "the marker file's drag ended with '$action', not copy"
marked() { [ "$(red_pixels "$box")" -gt 20 ]; }
eventually marked || fail "no red marker at (60, 50) after dropping the marker file"
cp "$work/shot.png" "${TMPDIR:-/tmp}/punctara-drop.png"

# Anything else is refused: the source hears that nothing was taken.
printf 'x' >"$work/notes.pdf"
action=$(drag_to $((imageX + 200)) $((imageY + 150)) "$work/notes.pdf")
[ "$action" = ignored ] || fail "a PDF drop ended with '$action', not ignored"
captioned || fail "the caption changed after a refused drop"
echo "drop: passed"
