#!/usr/bin/env bash
# Compares the image codecs with libjpeg-turbo's own tools and with plain file
# reads and writes, on one generated 24-megapixel picture, as ratios of median
# CPU time (ours / reference), each with met or missed beside it:
#   open colour JPEG       punctara-batch export x.txt --image photo.jpg
#                          vs djpeg -dct float -outfile /dev/null photo.jpg     goal <= 1.10
#   save JPEG              punctara-batch render out.jpg --image photo.bmp
#                          vs cjpeg -quality 90 -dct float photo.bmp > out.jpg  goal <= 1.10
#   open+convert 8-bit BMP vs reading the file's bytes                          goal <= 2
#   save BMP               vs one write of the same number of bytes             goal <= 1.5
# The JPEG pairs are whole processes on both sides, reading the same input
# file (`export` opens the picture and writes a one-line marker file, so it
# times the open); the BMP pairs are both in-process (bench_image), each
# against the plain file operation it is judged by.
# Usage: bench/compare_image.sh [BUILD_DIR] [WORK_DIR]
# Needs cjpeg, djpeg, jq and ImageMagick's convert. The picture is made once
# in WORK_DIR (default /tmp/punctara-compare-image) and kept. RUNS sets the
# runs per figure (5 by default).
set -euo pipefail

build=$(realpath "${1:-build}")
work=${2:-/tmp/punctara-compare-image}
bench="$build/bench/bench_image"
batch="$build/src/cli/punctara-batch"
[[ -x $bench ]] || { echo "no bench_image in $build (build it first)" >&2; exit 1; }
[[ -x $batch ]] || { echo "no punctara-batch in $build (build it first)" >&2; exit 1; }
for tool in cjpeg djpeg jq convert /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
source "$(dirname "$0")/median_cpu.sh"

mkdir -p "$work"
cd "$work"
if [[ ! -s photo.ppm || ! -s photo.jpg || ! -s photo.bmp ]]; then
  echo "making a 6000 x 4000 picture in $work ..." >&2
  convert -seed 7 -size 6000x4000 plasma:fractal photo.ppm
  cjpeg -quality 90 -dct float photo.ppm > photo.jpg
  djpeg -bmp photo.jpg > photo.bmp
fi

runs=${RUNS:-5}
ours_open=$(median_cpu_ms "$runs" "'$batch' export x.txt --image photo.jpg")
theirs_open=$(median_cpu_ms "$runs" "djpeg -dct float -outfile /dev/null photo.jpg")
ours_save=$(median_cpu_ms "$runs" "'$batch' render out-ours.jpg --image photo.bmp")
theirs_save=$(median_cpu_ms "$runs" "cjpeg -quality 90 -dct float photo.bmp > out-theirs.jpg")

PUNCTARA_BENCH_JPEG="$work/photo.jpg" PUNCTARA_BENCH_PICTURE="$work/photo.bmp" PUNCTARA_BENCH_DIR="$work" \
  "$bench" --benchmark_filter='^BM_(OpenEightBitBmp|ReadBmpBytes|SaveBmp|WriteBytesOnce)/' \
  --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true --benchmark_format=json > ours.json
# Median CPU time in milliseconds of one of the in-process benchmarks.
in_process() {
  jq -r --arg name "$1/real_time_median" '.benchmarks[] | select(.name == $name) | .cpu_time' ours.json
}

verdict "open colour JPEG" "$ours_open" "$theirs_open" 1.10
verdict "save JPEG" "$ours_save" "$theirs_save" 1.10
verdict "open 8-bit BMP" "$(in_process BM_OpenEightBitBmp)" "$(in_process BM_ReadBmpBytes)" 2
verdict "save BMP" "$(in_process BM_SaveBmp)" "$(in_process BM_WriteBytesOnce)" 1.5
