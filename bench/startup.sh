#!/usr/bin/env bash
# Start-up time of the window program: from the moment the process is started
# to the first paint of the main window, under a virtual X server. The program
# reports the paint's wall-clock time when PUNCTARA_STARTUP_PROBE is set and
# then quits; the shell notes the time just before it execs the program.
# Goal: median below 300 ms.
# Usage: bench/startup.sh [BUILD_DIR] [RUNS]
# Needs xvfb-run (for runs without a display) and bash 5 ($EPOCHREALTIME).
set -euo pipefail

build=$(realpath "${1:-build}")
runs=${2:-20}
program="$build/src/ui/punctara"
[[ -x $program ]] || { echo "no punctara in $build (build it first)" >&2; exit 1; }

if [[ -z ${DISPLAY:-} ]]; then
  command -v xvfb-run >/dev/null || { echo "missing xvfb-run" >&2; exit 1; }
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build" "$runs"
fi

# The window's recovery store goes into a scratch folder, never the user's.
state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
export XDG_STATE_HOME=$state

# Microseconds since the epoch from "seconds.micros" or nanoseconds.
micros_of_epoch() { local s=${1%.*} f=${1#*.}; echo $((10#$s * 1000000 + 10#${f:0:6})); }

# One warm-up run fills the file cache, as a user's second start would find it.
PUNCTARA_STARTUP_PROBE=1 "$program" >/dev/null 2>&1 || true

times=()
for ((i = 0; i < runs; i++)); do
  out=$( (
    printf 'exec-at %s\n' "$EPOCHREALTIME" >&2
    exec env PUNCTARA_STARTUP_PROBE=1 "$program"
  ) 2>&1)
  started=$(micros_of_epoch "$(awk '/^exec-at/ {print $2}' <<<"$out")")
  painted=$(awk '/^first-paint-ns/ {print $2}' <<<"$out")
  [[ -n $painted ]] || { echo "run $i reported no first paint:" >&2; echo "$out" >&2; exit 1; }
  times+=($(((painted / 1000 - started) / 1000)))
done

sorted=($(printf '%s\n' "${times[@]}" | sort -n))
median=${sorted[$((runs / 2))]}
echo "start-up to first paint over $runs runs: min ${sorted[0]} ms, median $median ms, max ${sorted[$((runs - 1))]} ms"
if ((median < 300)); then echo "goal (median < 300 ms): met"; else echo "goal (median < 300 ms): missed"; fi
