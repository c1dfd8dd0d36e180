#!/usr/bin/env bash
# Open image of a 24-megapixel colour JPEG through the window (first open in a
# fresh window, and a second open replacing a picture) against libjpeg-turbo's
# `djpeg -dct float` decoding the same file to PPM, as ratios of median CPU
# time (user + system; ours / djpeg's), goal <= 1.10 for both, with met or
# missed beside each:
#   ours:   bench_window_commands, BM_WindowOpenImage: the whole process's CPU
#           time from the menu entry to the end of the repaint that shows the
#           picture; also the very first open of a process, whose picture
#           takes fresh memory. The work the window does after that repaint
#           (the reduced copies for zooming out) is reported beside it, in CPU
#           milliseconds per open;
#   djpeg:  the median user + system time of five whole djpeg runs, for the
#           PPM sent to /dev/null (decoding alone) and, for reference, written
#           to a file beside the JPEG.
# The two are run in turns (ROUNDS rounds, default 5) so a change in the
# machine's load falls on both; the median of the rounds' ratios is reported.
# Usage: bench/compare_window_open.sh [BUILD_DIR] [WORK_DIR]
# Needs djpeg, cjpeg, jq and ImageMagick's convert. The picture (plasma with
# grain, quality 92, like a camera's photo) is made once in WORK_DIR (default
# /tmp/punctara-compare-window-open) and kept.
set -euo pipefail

build=$(realpath "${1:-build}")
work=${2:-/tmp/punctara-compare-window-open}
bench="$build/bench/bench_window_commands"
[[ -x $bench ]] || { echo "no bench_window_commands in $build (build it first)" >&2; exit 1; }
for tool in cjpeg djpeg jq convert /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
source "$(dirname "$0")/median_cpu.sh"

mkdir -p "$work"
cd "$work"
if [[ ! -s photo.jpg ]]; then
  echo "making a 6000 x 4000 photo in $work ..." >&2
  convert -seed 7 -size 6000x4000 plasma:fractal -seed 3 -attenuate 0.25 +noise Gaussian ppm:- |
    cjpeg -quality 92 -dct float > photo.jpg
fi

rounds=${ROUNDS:-5}
run_ours() {  # benchmark filter, extra options; prints "cpu after" milliseconds of each case
  QT_QPA_PLATFORM=offscreen PUNCTARA_BENCH_JPEG="$work/photo.jpg" "$bench" --benchmark_filter="$1" "${@:2}" \
    --benchmark_format=json 2>/dev/null | jq -r '.benchmarks[] | "\(.cpu_time) \(.after_ms)"'
}
: > rounds.txt
for ((round = 1; round <= rounds; round++)); do
  null=$(median_cpu_ms 5 "djpeg -dct float -outfile /dev/null photo.jpg")
  file=$(median_cpu_ms 5 "djpeg -dct float -outfile out.ppm photo.jpg")
  # The first open of a process takes its picture's memory fresh from the
  # system; later opens, in a fresh window or replacing a picture, reuse it.
  read -r first firstAfter < <(run_ours 'BM_WindowOpenImage/replacing:0' --benchmark_min_time=0.000001)
  { read -r fresh freshAfter; read -r again againAfter; } < <(run_ours 'BM_WindowOpenImage' --benchmark_min_time=1)
  awk -v r="$round" -v n="$null" -v f="$file" -v p="$first" -v a="$fresh" -v b="$again" \
    -v pa="$firstAfter" -v aa="$freshAfter" -v ba="$againAfter" 'BEGIN {
    printf "round %d: CPU ms: first open of a process %.1f, fresh window %.1f, replacing %.1f; djpeg to /dev/null %.1f, to a file %.1f; after the repaint %.1f, %.1f, %.1f\n",
      r, p, a, b, n, f, pa, aa, ba > "/dev/stderr"
    printf "%.3f %.3f %.3f %.3f %.3f %.3f\n", p / n, a / n, b / n, p / f, a / f, b / f
  }' >> rounds.txt
done

# Median of each column over the rounds.
median() { cut -d' ' -f"$1" "$table" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
report() {  # name, column against /dev/null, column against a file
  awk -v n="$1" -v a="$(median "$2")" -v b="$(median "$3")" 'BEGIN {
    printf "%-28s %.3f x djpeg to /dev/null (%s), %.3f x djpeg to a PPM file (%s); goal <= 1.10\n",
      n, a, (a <= 1.10 ? "met" : "missed"), b, (b <= 1.10 ? "met" : "missed")
  }'
}
table=rounds.txt
echo "median CPU time:"
report "open, first of a process" 1 4
report "open in a fresh window" 2 5
report "open replacing a picture" 3 6
