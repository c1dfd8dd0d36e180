#!/usr/bin/env bash
# Compares punctara-batch's PNG save with netpbm's pnmtopng (libpng and zlib
# at its defaults: level 6, adaptive filters), whole process against whole
# process, on two generated pictures:
#   photo  6000 x 4000, a smooth fractal with sensor-like noise, passed
#          through JPEG at quality 92 as a camera's pictures are
#   shot   3840 x 2160, a flat screenshot-like picture: panels, bars, lines
#          of text, a gradient, two discs
# For each picture:
#   CPU time   render ours.png --image pic.bmp   vs  pnmtopng pic.ppm > theirs.png
#              (both read the same pixels uncompressed), goal <= 0.5 x;
#              and render ours.png --image pic.png less the CPU time of
#              opening pic.png alone (export x.txt --image pic.png), goal <= 0.5 x
#   file size  ours / theirs, goal <= 1.02 x
#   read-back  pngcheck, Python PIL and ImageMagick read ours.png back equal,
#              pixel for pixel, to the picture
# Then the wall time and peak resident memory of one save of each.
# Usage: bench/compare_png_save.sh [BUILD_DIR] [WORK_DIR]
# Needs ImageMagick's convert and compare, netpbm, pngcheck and python3-pil
# (scripts/install-deps --all). RUNS sets the runs per figure (5). The
# pictures are made once in WORK_DIR (default /tmp/punctara-compare-png-save).
set -euo pipefail

build=$(realpath "${1:-build}")
work=${2:-/tmp/punctara-compare-png-save}
batch="$build/src/cli/punctara-batch"
[[ -x $batch ]] || { echo "no punctara-batch in $build (build it first)" >&2; exit 1; }
for tool in convert compare pnmtopng pngcheck /usr/bin/python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
/usr/bin/python3 -c 'import PIL' 2>/dev/null || { echo "missing Python PIL (python3-pil)" >&2; exit 1; }
source "$(dirname "$0")/median_cpu.sh"

mkdir -p "$work"
cd "$work"
if [[ ! -s photo.ppm ]]; then
  echo "making a 6000 x 4000 photograph-like picture in $work ..." >&2
  convert -seed 7 -size 6000x4000 plasma:fractal -blur 0x3 -attenuate 0.35 +noise Gaussian -quality 92 photo.jpg
  convert photo.jpg -depth 8 photo.ppm
fi
if [[ ! -s shot.ppm ]]; then
  echo "making a 3840 x 2160 screenshot-like picture in $work ..." >&2
  lines=$(for i in $(seq 0 80); do
    printf "text 60,%d 'Line %d: the quick brown fox jumps over the lazy dog 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ' " \
      $((170 + i * 24)) "$i"
  done)
  items=$(for i in $(seq 0 36); do
    printf "text 1990,%d 'item %03d   size %6d   modified 2027-01-%02d 12:%02d   punctara-batch render out.png' " \
      $((170 + i * 25)) "$i" $((i * 7919 % 100000)) $((i % 28 + 1)) $((i % 60))
  done)
  convert -size 3840x2160 xc:'#f0f0f0' \
    -fill '#2b579a' -draw 'rectangle 0,0 3839,80' \
    -fill '#ffffff' -draw 'rectangle 40,140 1900,2100' \
    -fill '#e8e8e8' -draw 'rectangle 1960,140 3800,1100' \
    -fill '#fafafa' -stroke '#c0c0c0' -draw 'rectangle 1960,1160 3800,2100' -stroke none \
    \( -size 1840x300 gradient:'#4a90d9-#ffffff' \) -geometry +1960+1200 -composite \
    -font DejaVu-Sans -pointsize 22 -fill '#202020' -draw "$lines" \
    -pointsize 18 -fill '#333399' -draw "$items" \
    -fill '#d04040' -draw 'circle 2500,1700 2500,1800' -fill '#40a040' -draw 'circle 2800,1700 2800,1780' \
    -fill '#202020' -draw 'rectangle 0,2120 3839,2159' \
    -depth 8 -type TrueColor shot.ppm
fi
for pic in photo shot; do
  [[ -s $pic.bmp ]] || convert "$pic.ppm" -type TrueColor "BMP3:$pic.bmp"
  [[ -s $pic.png ]] || pnmtopng "$pic.ppm" > "$pic.png"
done

runs=${RUNS:-5}
# name, figure, goal: a ratio against its goal with met or missed.
ratio() {
  awk -v n="$1" -v r="$2" -v g="$3" -v d="$4" 'BEGIN {
    printf "%-28s %6.3f x  (%s)  goal <= %s: %s\n", n, r, d, g, (r <= g ? "met" : "missed")
  }'
}
# The pixels of a PNG file as PIL reads them, against the PPM's.
pil_equal() {
  /usr/bin/python3 - "$1" "$2" <<'EOF'
import sys
from PIL import Image
a, b = Image.open(sys.argv[1]), Image.open(sys.argv[2])
sys.exit(0 if a.mode == "RGB" and a.size == b.size and a.tobytes() == b.convert("RGB").tobytes() else 1)
EOF
}

for pic in photo shot; do
  ours=$(median_cpu_ms "$runs" "$batch render ours-$pic.png --image $pic.bmp")
  theirs=$(median_cpu_ms "$runs" "pnmtopng $pic.ppm > theirs-$pic.png")
  verdict "save PNG, $pic (CPU)" "$ours" "$theirs" 0.5
  from_png=$(median_cpu_ms "$runs" "$batch render ours-$pic-from-png.png --image $pic.png")
  open_png=$(median_cpu_ms "$runs" "$batch export x.txt --image $pic.png")
  awk -v a="$from_png" -v o="$open_png" -v b="$theirs" -v n="save PNG, $pic from .png" 'BEGIN {
    r = (a - o) / b
    printf "%-28s %6.3f x  ((%.1f - %.1f open) ms vs %.1f ms median CPU)  goal <= 0.5: %s\n", n, r, a, o, b, (r <= 0.5 ? "met" : "missed")
  }'
  size_ours=$(stat -c %s "ours-$pic.png")
  size_theirs=$(stat -c %s "theirs-$pic.png")
  ratio "file size, $pic" "$(awk -v a="$size_ours" -v b="$size_theirs" 'BEGIN { print a / b }')" 1.02 \
    "$size_ours vs $size_theirs bytes"
  checks=()
  pngcheck -q "ours-$pic.png" >/dev/null && checks+=("pngcheck ok") || checks+=("pngcheck FAILED")
  pil_equal "ours-$pic.png" "$pic.ppm" && checks+=("PIL equal") || checks+=("PIL DIFFERS")
  differing=$(compare -metric AE "ours-$pic.png" "$pic.ppm" null: 2>&1 || true)
  [[ $differing == 0 ]] && checks+=("ImageMagick equal") || checks+=("ImageMagick DIFFERS ($differing)")
  result=met
  [[ ${checks[*]} == *FAILED* || ${checks[*]} == *DIFFERS* ]] && result=missed
  printf '%-28s %s  goal: read back pixel-equal: %s\n' "read-back, $pic" "$(IFS=,; echo "${checks[*]}" | sed 's/,/, /g')" "$result"
  /usr/bin/time -o once.time -f '%e %M' "$batch" render "ours-$pic.png" --image "$pic.bmp"
  read -r wall peak < once.time
  echo "one save of $pic: $wall s wall, peak memory $peak KB (the picture: $(( $(stat -c %s "$pic.ppm") / 1024 )) KB)"
done
