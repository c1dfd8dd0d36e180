# Shared start-up of the smoke tests that drive the real window: the tool
# check, a private virtual X server, a scratch folder, starting the program and
# finding its window, and the waits and screen reads the tests are built from.
# Sourced, not run. The sourcing script sets `name` (the prefix of its
# messages) first, then calls require_tools and start_session.

skip=77
work=
xvfb_pid=
pids=()

# Ends the test as skipped when a tool it needs is missing: the virtual
# server, xdpyinfo, xdotool and ImageMagick, and any the caller names.
require_tools() {
  local tool
  for tool in Xvfb xdpyinfo xdotool import convert "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "$name: $tool is missing (scripts/install-deps installs it); skipped" >&2
      exit $skip
    fi
  done
}

_end_session() {
  local p
  # A program held still by a test takes the signal once it runs again.
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null && kill -CONT "$p" 2>/dev/null || true; done
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  if [ -n "$work" ]; then rm -rf "$work"; fi
}

# Makes the scratch folder ($work) and starts a private X server of
# 1280 x 800 at 24 bits, with DISPLAY pointing at it. The display number is
# drawn at random from 100-999 (above those people pick by hand), so tests
# started side by side (ctest -j) seldom try the same one at the same moment,
# where Xvfb can still leave one of them a dead display; xvfb-run -a walks
# from 99 up and gives such tests the same number much more often. A number
# is used once its lock file holds this server's process id and it answers;
# a taken one is given up for another draw. The server must not reset when
# that first probe leaves, or the program may meet a server in mid-reset.
start_session() {
  work=$(mktemp -d)
  trap _end_session EXIT
  # Interrupted, the test still ends its server and programs.
  trap 'exit 130' INT
  trap 'exit 143' TERM
  # The program keeps its markers for recovery under XDG_STATE_HOME: keep
  # that inside the scratch folder, never in the real home.
  export XDG_STATE_HOME="$work/state"
  local number
  for _ in $(seq 50); do
    number=$((100 + RANDOM % 900))
    Xvfb ":$number" -screen 0 1280x800x24 -nolisten tcp -noreset 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
      if [ "$( (tr -d ' \n' <"/tmp/.X$number-lock") 2>/dev/null)" = "$xvfb_pid" ] &&
        xdpyinfo -display ":$number" >/dev/null 2>&1; then
        export DISPLAY=":$number"
        return 0
      fi
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  done
  echo "$name: FAIL: the virtual X server did not start: $(cat "$work/xvfb.log")" >&2
  exit 1
}

# Ends the test as failed, with a screenshot of the whole screen.
fail() {
  local shot="${TMPDIR:-/tmp}/punctara-$name-failure.png"
  echo "$name: FAIL: $*" >&2
  import -window root "$shot" 2>/dev/null && echo "$name: screenshot at $shot" >&2
  exit 1
}

# Waits up to ~10 s for a window whose caption matches the pattern; prints its id.
wait_window() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Runs a check up to ~10 s until it succeeds: a slow (sanitizer) build may
# map, paint and take the keyboard later than the window appears.
eventually() {
  for _ in $(seq 50); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

# Number of pure red pixels (the fill of a class R marker) in a screen box
# WxH+X+Y; the screenshot stays in $work/shot.png.
red_pixels() {
  import -window root "$work/shot.png"
  convert "$work/shot.png" -crop "$1" +repage txt:- | grep -ci '#FF0000' || true
}

# Starts the program (its output goes to $work/program.log) with the
# arguments after the caption, and waits for its main window, captioned as the
# pattern says. Sets `pid`, `window`, the client area's X, Y, WIDTH and HEIGHT,
# and `menu`, the menu bar's height.
start_program() {
  local program=$1 caption=$2
  "$program" "${@:3}" >"$work/program.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  for _ in $(seq 100); do
    window=$(xdotool search --name "$caption" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window showed; it said: $(tail -n 20 "$work/program.log")"
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window captioned $caption; the program said: $(tail -n 20 "$work/program.log")"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # Below the menu bar the window's layout is fixed: 453 pixels of panel,
  # picture and status bar.
  menu=$((HEIGHT - 453))
  [ "$menu" -gt 0 ] || fail "client height $HEIGHT leaves no room for the menu bar"
}
