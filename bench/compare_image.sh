#!/usr/bin/env bash
# Compares the image codecs with libjpeg-turbo's own tools and with plain file
# reads and writes, on one generated 24-megapixel picture, as ratios of median
# wall time (ours / reference):
#   open colour JPEG       vs djpeg -dct float -outfile /dev/null      goal <= 1.10
#   save JPEG              vs cjpeg -quality 90 -dct float             goal <= 1.10
#   open+convert 8-bit BMP vs reading the file's bytes                 goal <= 2
#   save BMP               vs one write of the same number of bytes    goal <= 1.5
# Ours run in-process (bench_image); djpeg and cjpeg as whole processes.
# Usage: bench/compare_image.sh [BUILD_DIR] [WORK_DIR]
# Needs hyperfine, cjpeg, djpeg, jq and ImageMagick's convert. The picture is
# made once in WORK_DIR (default /tmp/punctara-compare-image) and kept.
set -euo pipefail

build=$(realpath "${1:-build}")
work=${2:-/tmp/punctara-compare-image}
bench="$build/bench/bench_image"
[[ -x $bench ]] || { echo "no bench_image in $build (build it first)" >&2; exit 1; }
for tool in hyperfine cjpeg djpeg jq convert; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

mkdir -p "$work"
cd "$work"
if [[ ! -s photo.ppm || ! -s photo.jpg || ! -s photo.bmp ]]; then
  echo "making a 6000 x 4000 picture in $work ..." >&2
  convert -seed 7 -size 6000x4000 plasma:fractal photo.ppm
  cjpeg -quality 90 -dct float photo.ppm > photo.jpg
  djpeg -bmp photo.jpg > photo.bmp
fi

runs=${RUNS:-5}
hyperfine --warmup 1 --runs "$runs" --export-json theirs.json \
  "djpeg -dct float -outfile /dev/null photo.jpg" \
  "cjpeg -quality 90 -dct float -outfile out-theirs.jpg photo.ppm" >&2

PUNCTARA_BENCH_JPEG="$work/photo.jpg" PUNCTARA_BENCH_PICTURE="$work/photo.bmp" PUNCTARA_BENCH_DIR="$work" \
  "$bench" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  --benchmark_format=json > ours.json

# Median wall time in milliseconds of one of our benchmarks.
ours() {
  jq -r --arg name "$1/real_time_median" '.benchmarks[] | select(.name == $name) | .real_time' ours.json
}
# Median wall time in milliseconds of the n-th reference command.
theirs() {
  jq -r --argjson i "$1" '.results[$i].median * 1000' theirs.json
}
report() {  # name, ours ms, reference ms, goal
  awk -v n="$1" -v a="$2" -v b="$3" -v g="$4" \
    'BEGIN { r = a / b; printf "%-24s %7.3f  (ours %.1f ms, reference %.1f ms, goal <= %s)%s\n", n, r, a, b, g, (r <= g ? "" : "  MISSED") }'
}

report "open colour JPEG" "$(ours BM_OpenColourJpeg)" "$(theirs 0)" 1.10
report "save JPEG" "$(ours BM_SaveJpeg)" "$(theirs 1)" 1.10
report "open 8-bit BMP" "$(ours BM_OpenEightBitBmp)" "$(ours BM_ReadBmpBytes)" 2
report "save BMP" "$(ours BM_SaveBmp)" "$(ours BM_WriteBytesOnce)" 1.5
