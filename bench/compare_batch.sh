#!/usr/bin/env bash
# Compares punctara-batch with libjpeg-turbo's own tools on a generated
# 24-megapixel picture, as ratios of mean time, ours / theirs (goal: 1.10 or less):
#   render out.bmp --image photo.jpg   vs   djpeg -dct float -bmp photo.jpg > out.bmp
#   render out.jpg --image photo.bmp   vs   cjpeg -quality 90 -dct float photo.bmp > out.jpg
# Usage: bench/compare_batch.sh [BUILD_DIR] [WORK_DIR]
# Needs hyperfine, cjpeg, djpeg, jq and ImageMagick's convert. The picture is
# made once in WORK_DIR (default /tmp/punctara-compare) and kept for reruns.
set -euo pipefail

build=$(realpath "${1:-build}")
work=${2:-/tmp/punctara-compare}
batch="$build/src/cli/punctara-batch"
[[ -x $batch ]] || { echo "no punctara-batch in $build (build it first)" >&2; exit 1; }
for tool in hyperfine cjpeg djpeg jq convert; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

mkdir -p "$work"
cd "$work"
if [[ ! -s photo.jpg || ! -s photo.bmp ]]; then
  echo "making a 6000 x 4000 picture in $work ..." >&2
  convert -seed 7 -size 6000x4000 plasma:fractal photo.ppm
  cjpeg -quality 90 photo.ppm > photo.jpg
  djpeg -bmp photo.jpg > photo.bmp
  rm -f photo.ppm
fi

# Prints, from a hyperfine JSON export, the ratio of mean wall times (ours /
# theirs) and, since a shared machine makes wall time noisy, of mean CPU time
# (user + system).
ratio() {
  jq -r --arg name "$1" '.results as $r
    | ($r[0].mean / $r[1].mean) as $wall
    | (($r[0].user + $r[0].system) / ($r[1].user + $r[1].system)) as $cpu
    | "\($name): wall \($wall * 1000 | round / 1000) (\($r[0].mean * 1000 | round) ms vs \($r[1].mean * 1000 | round) ms), cpu \($cpu * 1000 | round / 1000) (\(($r[0].user + $r[0].system) * 1000 | round) ms vs \(($r[1].user + $r[1].system) * 1000 | round) ms)"' "$2"
}

hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json decode.json \
  "$batch render out-ours.bmp --image photo.jpg" \
  "djpeg -dct float -bmp photo.jpg > out-theirs.bmp"
hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json encode.json \
  "$batch render out-ours.jpg --image photo.bmp" \
  "cjpeg -quality 90 -dct float photo.bmp > out-theirs.jpg"

echo
ratio "JPEG in, BMP out" decode.json
ratio "BMP in, JPEG out" encode.json
