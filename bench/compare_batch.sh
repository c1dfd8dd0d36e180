#!/usr/bin/env bash
# Compares punctara-batch with libjpeg-turbo's own tools on a generated
# 24-megapixel picture, whole process against whole process, as ratios of
# median CPU time, ours / theirs, with met or missed (goal: 1.10 or less):
#   render out.bmp --image photo.jpg   vs   djpeg -dct float -bmp photo.jpg > out.bmp
#   render out.jpg --image photo.bmp   vs   cjpeg -quality 90 -dct float photo.bmp > out.jpg
# Usage: bench/compare_batch.sh [BUILD_DIR] [WORK_DIR]
# Needs cjpeg, djpeg and ImageMagick's convert. RUNS sets the runs per figure. The picture is
# made once in WORK_DIR (default /tmp/punctara-compare) and kept for reruns.
set -euo pipefail

build=$(realpath "${1:-build}")
work=${2:-/tmp/punctara-compare}
batch="$build/src/cli/punctara-batch"
[[ -x $batch ]] || { echo "no punctara-batch in $build (build it first)" >&2; exit 1; }
for tool in cjpeg djpeg convert /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
source "$(dirname "$0")/median_cpu.sh"

mkdir -p "$work"
cd "$work"
if [[ ! -s photo.jpg || ! -s photo.bmp ]]; then
  echo "making a 6000 x 4000 picture in $work ..." >&2
  convert -seed 7 -size 6000x4000 plasma:fractal photo.ppm
  cjpeg -quality 90 photo.ppm > photo.jpg
  djpeg -bmp photo.jpg > photo.bmp
  rm -f photo.ppm
fi

runs=${RUNS:-5}
verdict "JPEG in, BMP out" "$(median_cpu_ms "$runs" "'$batch' render out-ours.bmp --image photo.jpg")" \
  "$(median_cpu_ms "$runs" "djpeg -dct float -bmp photo.jpg > out-theirs.bmp")" 1.10
verdict "BMP in, JPEG out" "$(median_cpu_ms "$runs" "'$batch' render out-ours.jpg --image photo.bmp")" \
  "$(median_cpu_ms "$runs" "cjpeg -quality 90 -dct float photo.bmp > out-theirs.jpg")" 1.10
