#!/usr/bin/env bash
# --help and --version answer without a display (as over ssh), and an unknown
# option prints the usage on standard error with exit status 2.
# Usage: punctara_options.sh <path to the built punctara> <the version it is built as>
set -uo pipefail
program=${1:?usage: $0 <punctara binary> <version>}
version=${2:?usage: $0 <punctara binary> <version>}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
out=$scratch/out err=$scratch/err
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# No display of any kind, and no platform plugin named.
run() { env -i PATH="$PATH" HOME="${HOME:-/tmp}" "$program" "$@" >"$out" 2>"$err"; }

run --version
status=$?
[[ $status == 0 ]] || fail "--version exit status $status: $(cat "$err")"
[[ $(cat "$out") == "Punctara $version" ]] || fail "--version printed '$(cat "$out")'"
[[ ! -s $err ]] || fail "--version wrote to stderr: $(cat "$err")"

for option in --help -h; do
  run "$option"
  status=$?
  [[ $status == 0 ]] || fail "$option exit status $status: $(cat "$err")"
  head -n 1 "$out" | grep -qx 'Usage: punctara \[IMAGE\] \[MARKERS.txt ...\]' || fail "$option printed '$(head -n 1 "$out")'"
  [[ ! -s $err ]] || fail "$option wrote to stderr: $(cat "$err")"
done

# An answer that cannot reach standard output is a failure, said on stderr.
for option in --help --version; do
  env -i PATH="$PATH" HOME="${HOME:-/tmp}" "$program" "$option" >/dev/full 2>"$err"
  status=$?
  [[ $status == 1 ]] || fail "$option > /dev/full: exit status $status"
  grep -qx 'punctara: cannot write to standard output: No space left on device' "$err" ||
    fail "$option > /dev/full: stderr '$(cat "$err")'"
done

run photo.jpg --no-such-option
status=$?
[[ $status == 2 ]] || fail "unknown option: exit status $status"
[[ ! -s $out ]] || fail "unknown option wrote to stdout: $(cat "$out")"
grep -qx "punctara: unknown option '--no-such-option'" "$err" || fail "unknown option: stderr '$(head -n 1 "$err")'"
grep -q '^Usage: punctara ' "$err" || fail "unknown option: no usage on stderr"

((failures == 0)) || exit 1
echo "options: all checks passed"
