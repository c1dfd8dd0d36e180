#!/usr/bin/env bash
# Real-window test of a folder session: `punctara FOLDER` opens the first
# picture, a marker placed there is written beside it when Ctrl+PgDown moves
# on past a picture that cannot be read, a marker on the next picture is
# written within a second, and after a kill -9 the folder reopens on that
# picture with its marker shown.
# Usage: punctara_session.sh <path to the built punctara>
set -euo pipefail

program=${1:?usage: $0 <punctara binary>}
name=session
. "$(dirname "$0")/x_session.sh"
require_tools
start_session

folder="$work/plates"
mkdir -p "$folder"
convert -size 300x200 gradient:white-gray "$folder/plate1.png"
printf 'no JPEG at all' >"$folder/plate2.jpg"
convert -size 300x200 gradient:white-gray "$folder/plate3.tif"
convert -size 300x200 gradient:white-gray "$folder/plate10.bmp"

start_program "$program" "plate1\\.png - punctara" "$folder"
clickX=$((X + 120))
clickY=$((Y + menu + 41 + 120))
box="12x12+$((clickX - 6))+$((clickY - 6))"
xdotool mousemove "$clickX" "$clickY" click 1
marked() { [ "$(red_pixels "$box")" -gt 100 ]; }
eventually marked || fail "no red marker under the click on the first picture"

# Next goes past the picture that cannot be read: its error box, once.
xdotool key ctrl+Next
wait_window '^punctara$' >/dev/null || fail "no error box for the picture that cannot be read"
xdotool key Return
wait_window 'plate3\.tif - punctara' >/dev/null || fail "Next did not go on to plate3.tif"
grep -qE '^R [0-9]+ [0-9]+' "$folder/plate1.png.markers.txt" || fail "plate1's marker file: $(cat "$folder/plate1.png.markers.txt" 2>&1)"
sleep 0.3
marked && fail "the marker of plate1 shows on plate3"

xdotool mousemove "$clickX" "$clickY" click 1
eventually marked || fail "no red marker under the click on plate3"
written() { grep -qE '^R [0-9]+ [0-9]+' "$folder/plate3.tif.markers.txt" 2>/dev/null; }
eventually written || fail "plate3's marker file was not written after the change"

kill -9 "$pid"
wait "$pid" 2>/dev/null || true
start_program "$program" "plate3\\.tif - punctara" "$folder"
eventually marked || fail "plate3's marker did not come back after the restart"
grep -q 'last=plate3.tif' "$folder/.punctara-folder" || fail "the folder's state does not name plate3"
echo "session: passed"
