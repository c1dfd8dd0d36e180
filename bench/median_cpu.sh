# Shared by the comparison scripts (sourced, not run): one statistic for every
# figure, the median CPU time (user + system) of whole process runs, which a
# shared machine disturbs far less than wall time, and one way to print a
# figure against its goal.

# median_cpu_ms RUNS COMMAND: runs the shell command once to warm the file
# cache, then RUNS times, and prints the median of its user + system time in
# milliseconds (children included, as a whole process).
median_cpu_ms() {
  local runs=$1 command=$2 times i
  bash -c "$command" >/dev/null 2>&1
  times=$(mktemp)
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -a -o "$times" -f '%U %S' bash -c "$command" >/dev/null 2>&1
  done
  awk '{ print ($1 + $2) * 1000 }' "$times" | sort -g |
    awk '{ v[NR] = $1 } END { printf "%.1f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
  rm -f "$times"
}

# verdict NAME OURS_MS THEIRS_MS GOAL: the ratio ours / theirs against a goal
# on the ratio, with "met" or "missed" beside it.
verdict() {
  awk -v n="$1" -v a="$2" -v b="$3" -v g="$4" 'BEGIN {
    r = a / b
    printf "%-28s %6.3f x  (%.1f ms vs %.1f ms median CPU)  goal <= %s: %s\n", n, r, a, b, g, (r <= g ? "met" : "missed")
  }'
}
