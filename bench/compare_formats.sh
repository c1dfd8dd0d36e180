#!/usr/bin/env bash
# Compares punctara-batch's PNG and TIFF codecs with Debian's netpbm and
# libtiff tools, whole process against whole process, on one generated
# 24-megapixel picture, as ratios of median CPU time (ours / theirs; goal 1.10
# or less, with met or missed beside each):
#   open PNG        export x.txt --image photo.png       vs  pngtopam photo.png > /dev/null
#   open TIFF (LZW) export x.txt --image photo-lzw.tif   vs  tifftopnm photo-lzw.tif > /dev/null
#   save PNG        render out.png --image photo.bmp     vs  pnmtopng -compression 6 photo.ppm > out.png
#   save TIFF (LZW) render out.tif --image photo-raw.tif vs  tiffcp -c lzw:2 photo-raw.tif out.tif
# `export` opens the picture and writes a one-line marker file, so it times
# the open. Then the peak resident memory of one run of each. photo.bmp and photo.ppm hold the same pixels uncompressed.
# Then pnmtopng's CPU time and file size at each zlib level 1..9, for
# reference (the PNG save's own comparison is compare_png_save.sh).
# Usage: bench/compare_formats.sh [BUILD_DIR] [WORK_DIR]
# Needs ImageMagick's convert, netpbm and libtiff-tools. RUNS sets the runs
# per figure. The
# pictures are made once in WORK_DIR (default /tmp/punctara-compare-formats).
set -euo pipefail

build=$(realpath "${1:-build}")
work=${2:-/tmp/punctara-compare-formats}
batch="$build/src/cli/punctara-batch"
[[ -x $batch ]] || { echo "no punctara-batch in $build (build it first)" >&2; exit 1; }
for tool in convert pngtopam tifftopnm pnmtopng tiffcp /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
source "$(dirname "$0")/median_cpu.sh"

mkdir -p "$work"
cd "$work"
if [[ ! -s photo.ppm || ! -s photo.png || ! -s photo-lzw.tif || ! -s photo-raw.tif || ! -s photo.bmp ]]; then
  echo "making a 6000 x 4000 picture in $work ..." >&2
  convert -seed 7 -size 6000x4000 plasma:fractal -depth 8 photo.ppm
  pnmtopng -compression 6 photo.ppm > photo.png
  convert photo.ppm -depth 8 -compress none photo-raw.tif
  tiffcp -c lzw photo-raw.tif photo-lzw.tif
  convert photo.ppm -depth 8 -type TrueColor BMP3:photo.bmp
fi

runs=${RUNS:-5}
compare() {  # name, ours, theirs
  verdict "$1" "$(median_cpu_ms "$runs" "$2")" "$(median_cpu_ms "$runs" "$3")" 1.10
}

compare "open PNG" "$batch export x.txt --image photo.png" "pngtopam photo.png > /dev/null"
compare "open TIFF (LZW)" "$batch export x.txt --image photo-lzw.tif" "tifftopnm photo-lzw.tif > /dev/null"
compare "save PNG" "$batch render out-ours.png --image photo.bmp" "pnmtopng -compression 6 photo.ppm > out-theirs.png"
compare "save TIFF (LZW)" "$batch render out-ours.tif --image photo-raw.tif" "tiffcp -c lzw:2 photo-raw.tif out-theirs.tif"
# Peak resident memory of one run of each command (ours / theirs).
peak() {  # name, ours, theirs
  /usr/bin/time -o ours.peak -f '%M' bash -c "$2" 2>/dev/null
  /usr/bin/time -o theirs.peak -f '%M' bash -c "$3" 2>/dev/null
  echo "$1 peak memory: $(tail -1 ours.peak) KB vs $(tail -1 theirs.peak) KB"
}
peak "open PNG" "$batch export x.txt --image photo.png" "pngtopam photo.png > /dev/null"
peak "open TIFF (LZW)" "$batch export x.txt --image photo-lzw.tif" "tifftopnm photo-lzw.tif > /dev/null"
peak "save PNG" "$batch render out-ours.png --image photo.bmp" "pnmtopng -compression 6 photo.ppm > out-theirs.png"
peak "save TIFF (LZW)" "$batch render out-ours.tif --image photo-raw.tif" "tiffcp -c lzw:2 photo-raw.tif out-theirs.tif"
echo "sizes: ours.png $(stat -c %s out-ours.png), theirs.png $(stat -c %s out-theirs.png), ours.tif $(stat -c %s out-ours.tif), theirs.tif $(stat -c %s out-theirs.tif)"

if [[ ${LEVELS:-1} != 0 ]]; then
  # CPU time, which a shared machine disturbs less than wall time, on a
  # 3-megapixel crop so the nine runs stay short.
  [[ -s crop.ppm ]] || convert photo.ppm -crop 2000x1500+0+0 +repage crop.ppm
  echo "zlib level: pnmtopng CPU time and size on a 2000 x 1500 crop"
  for level in 1 2 3 4 5 6 7 8 9; do
    /usr/bin/time -o level.time -f '%U %S' pnmtopng -compression "$level" crop.ppm > level.png
    printf '  level %d: %s s user+sys, %d bytes\n' "$level" "$(awk '{ print $1 + $2 }' level.time)" "$(stat -c %s level.png)"
  done
fi
