#!/usr/bin/env bash
# The whole Open image of a 24- and a 100-megapixel sequential JPEG through
# the window (offscreen), from the menu entry until the picture is complete
# and painted, against an older build of the program that decoded the picture
# on the window's thread before showing it: ratios of median CPU time and of
# median wall time (ours / the old build's), goal <= 1.05 for CPU time, with
# met or missed beside it. Ours runs bench_window_commands'
# BM_WindowOpenImageLive (the window's event loop runs while the rows arrive,
# as for the user), the old build its BM_WindowOpenImage (the open returned
# with the picture whole), each in a fresh window and replacing a picture, on
# the same file, in turns (ROUNDS rounds, default 5, the order swapped every
# round) so that a change in the machine's load falls on both; the median of
# the rounds' ratios is reported.
# Usage: bench/compare_open_whole.sh OLD_BUILD_DIR [BUILD_DIR] [WORK_DIR]
# OLD_BUILD_DIR is a build of an older commit made outside the repository,
# e.g. `git worktree add /tmp/old <commit>` and `scripts/build /tmp/old-build`
# there. Needs cjpeg, jq and ImageMagick's convert. The pictures (plasma with
# grain, quality 92, 6000 pixels wide, 4000 and 16668 rows) are made once in
# WORK_DIR (default /tmp/punctara-compare-open-whole) and kept.
set -euo pipefail

[[ $# -ge 1 ]] || { echo "usage: $0 OLD_BUILD_DIR [BUILD_DIR] [WORK_DIR]" >&2; exit 2; }
old=$(realpath "$1")
build=$(realpath "${2:-build}")
work=${3:-/tmp/punctara-compare-open-whole}
for b in "$old" "$build"; do
  [[ -x $b/bench/bench_window_commands ]] || { echo "no bench_window_commands in $b (build it first)" >&2; exit 1; }
done
for tool in cjpeg jq convert; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

mkdir -p "$work/state"
cd "$work"
# The benchmark checks the picture's width, so the bigger picture is taller
# rather than wider: four plasma bands one under the other.
make_picture() {  # name, rows of one band, bands
  [[ -s $1.jpg ]] && return
  echo "making $1.jpg (6000 x $(($2 * $3))) in $work ..." >&2
  convert -seed 7 -size "6000x$2" plasma:fractal -seed 3 -attenuate 0.25 +noise Gaussian -depth 8 ppm:band.ppm
  local header_bytes
  header_bytes=$(head -c 64 band.ppm | awk 'NR <= 3 { n += length($0) + 1 } END { print n }')
  { printf 'P6\n6000 %d\n255\n' $(($2 * $3))
    for ((i = 0; i < $3; ++i)); do tail -c +"$((header_bytes + 1))" band.ppm; done; } |
    cjpeg -quality 92 -dct float > "$1.jpg"
  rm -f band.ppm
}
make_picture photo24 4000 1
make_picture photo100 4167 4

rounds=${ROUNDS:-5}
run() {  # build, picture, benchmark; prints "real cpu" milliseconds of each case
  HOME="$work" XDG_STATE_HOME="$work/state" QT_QPA_PLATFORM=offscreen PUNCTARA_BENCH_JPEG="$work/$2.jpg" \
    "$1/bench/bench_window_commands" --benchmark_filter="^$3/" --benchmark_min_time=1 \
    --benchmark_format=json 2>/dev/null | jq -r '.benchmarks[] | "\(.real_time) \(.cpu_time)"'
}
: > rounds.txt
for ((round = 1; round <= rounds; round++)); do
  for picture in photo24 photo100; do
    if ((round % 2)); then
      theirs=$(run "$old" "$picture" BM_WindowOpenImage)
      ours=$(run "$build" "$picture" BM_WindowOpenImageLive)
    else
      ours=$(run "$build" "$picture" BM_WindowOpenImageLive)
      theirs=$(run "$old" "$picture" BM_WindowOpenImage)
    fi
    # One line per case: picture, case, our real and CPU, theirs.
    paste -d' ' <(printf 'fresh\nreplacing\n') <(echo "$ours") <(echo "$theirs") | while read -r name or oc tr tc; do
      echo "$picture $name $or $oc $tr $tc" >> rounds.txt
      awk -v r="$round" -v p="$picture" -v n="$name" -v a="$or" -v b="$oc" -v c="$tr" -v d="$tc" 'BEGIN {
        printf "round %d %s %-9s ms wall/CPU: ours %.1f / %.1f, old %.1f / %.1f\n", r, p, n, a, b, c, d > "/dev/stderr"
      }'
    done
  done
done

echo "median over $rounds rounds of ours / the old build's:"
for picture in photo24 photo100; do
  for name in fresh replacing; do
    awk -v p="$picture" -v n="$name" '
      function median(v, k,   i, j, t) {
        for (i = 1; i <= k; ++i) for (j = i + 1; j <= k; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
        return (k % 2) ? v[(k + 1) / 2] : (v[k / 2] + v[k / 2 + 1]) / 2
      }
      $1 == p && $2 == n { ++k; wall[k] = $3 / $5; cpu[k] = $4 / $6; oc[k] = $4; tc[k] = $6 }
      END {
        c = median(cpu, k); w = median(wall, k)
        printf "%-9s %-9s CPU %.3f x (%.0f ms against %.0f), wall %.3f x; goal CPU <= 1.05 x: %s\n",
          p, n, c, median(oc, k), median(tc, k), w, (c <= 1.05 ? "met" : "missed")
      }' rounds.txt
  done
done
