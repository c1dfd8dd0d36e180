#!/usr/bin/env bash
# Runs the benchmark programs whose figures have a goal of their own and prints
# each figure, its median CPU time over the repetitions (or the wall time or
# the counter the goal is on), beside its goal with met or missed. The goals against other
# programs live in the compare_*.sh scripts, which print the same way.
# Usage: bench/goals.sh [BUILD_DIR]   (REPETITIONS, 5 by default)
set -euo pipefail

build=$(realpath "${1:-build}")
reps=${REPETITIONS:-5}
command -v jq >/dev/null || { echo "missing jq" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# program, benchmark name up to its arguments, what is judged (cpu_time,
# real_time for benchmarks that time only the part the user waits for, or a
# counter), the limit in the benchmark's unit, and the unit.
goals=(
  "bench_textio BM_ExportFullTable cpu_time 30 ms"
  "bench_textio BM_ImportFullTable cpu_time 30 ms"
  "bench_textio BM_ImportLongLine peak_growth_kB 20480 kB"
  "bench_window_commands BM_WindowImport/markers:65535 cpu_time 50 ms"
  "bench_window_commands BM_WindowClearAll cpu_time 5 ms"
  "bench_window_commands BM_WindowSizeStep cpu_time 10 ms"
  "bench_window_commands BM_WindowDragMove cpu_time 100 us"
  "bench_window_commands BM_WindowRepaint/packed:0 cpu_time 8 ms"
  "bench_window_commands BM_WindowRepaint/packed:1 cpu_time 8 ms"
  "bench_window_input BM_KeyAfterFirstPaint/megapixels:100 key_wait_ms 16 ms"
  "bench_window_input BM_KeyAfterFirstPaint/megapixels:500 peak_rss_ratio 1.1 x"
  "bench_window_session BM_SessionNextAhead real_time 50 ms"
  "bench_window_session BM_SessionJumpByClick ratio_to_open 1.05 x"
  "bench_window_session BM_SessionOpenFolder/pictures:10000 real_time 200 ms"
  "bench_window_session BM_SessionExportCounts real_time 1000 ms"
  "bench_window_session BM_SessionPlaceOnFullTable/session:1 real_time 16 ms"
  "bench_session BM_SessionCoreOpen real_time 100 ms"
  "bench_session BM_SessionCoreExportCounts real_time 1000 ms"
  "bench_session BM_SessionCoreTakeCounts real_time 16 ms"
  "bench_ui_display BM_DisplayRepaint/percent:13/deep:0 real_time 8 ms"
  "bench_ui_display BM_DisplayRepaint/percent:13/deep:1 real_time 8 ms"
  "bench_ui_display BM_DisplayRepaint/percent:100/deep:0 real_time 8 ms"
  "bench_ui_display BM_DisplayRepaint/percent:100/deep:1 real_time 8 ms"
  "bench_ui_display BM_DisplayRepaint/percent:400/deep:0 real_time 8 ms"
  "bench_ui_display BM_DisplayRepaint/percent:400/deep:1 real_time 8 ms"
  "bench_ui_display BM_DisplayRepaint/percent:3200/deep:0 real_time 8 ms"
  "bench_ui_display BM_DisplayRepaint/percent:3200/deep:1 real_time 8 ms"
  "bench_ui_display BM_DisplayRepaint/percent:13/deep:0 ratio 1.2 x"
  "bench_ui_display BM_DisplayRepaint/percent:13/deep:1 ratio 1.2 x"
  "bench_ui_display BM_DisplayRepaint/percent:100/deep:0 ratio 1.2 x"
  "bench_ui_display BM_DisplayRepaint/percent:100/deep:1 ratio 1.2 x"
  "bench_ui_display BM_DisplayRepaint/percent:400/deep:0 ratio 1.2 x"
  "bench_ui_display BM_DisplayRepaint/percent:400/deep:1 ratio 1.2 x"
  "bench_ui_display BM_DisplayRepaint/percent:3200/deep:0 ratio 1.2 x"
  "bench_ui_display BM_DisplayRepaint/percent:3200/deep:1 ratio 1.2 x"
  "bench_ui_display BM_WindowAuto real_time 50 ms"
)

for program in $(printf '%s\n' "${goals[@]}" | cut -d' ' -f1 | uniq); do
  [[ -x $build/bench/$program ]] || { echo "no $program in $build (build it first)" >&2; exit 1; }
  names=$(printf '%s\n' "${goals[@]}" | awk -v p="$program" '$1 == p { print $2 }' | sed 's|/.*||' | sort -u | paste -sd'|')
  # Scratch state and files for the window's benchmarks; no display needed.
  HOME="$work" XDG_STATE_HOME="$work/state" QT_QPA_PLATFORM=offscreen \
    "$build/bench/$program" --benchmark_filter="^($names)(/|$)" --benchmark_repetitions="$reps" \
    --benchmark_report_aggregates_only=true --benchmark_format=json > "$work/$program.json" 2>/dev/null
done

for goal in "${goals[@]}"; do
  read -r program name field limit unit <<<"$goal"
  figure=$(jq -r --arg name "$name" --arg field "$field" '
    [.benchmarks[] | select(.aggregate_name == "median")
     | select(.run_name == $name or (.run_name | startswith($name + "/")))][0][$field] // empty' "$work/$program.json")
  if [[ -z $figure ]]; then
    printf '%-32s no figure (the benchmark did not run)\n' "$name"
    continue
  fi
  awk -v n="$name" -v f="$figure" -v g="$limit" -v u="$unit" -v w="$field" 'BEGIN {
    printf "%-32s %10.3f %s %s  goal < %s %s: %s\n", n, f, u, (w == "cpu_time" ? "median CPU" : "median " w), g, u, (f < g ? "met" : "missed")
  }'
done
