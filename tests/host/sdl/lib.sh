# What the SDL window tests share: the shell's strict mode, the tools they
# need, the X server they run under, screenshots, waits, starting paddle13
# and checking how it ended. Sourced first; the functions then need $paddle13
# and $work, and after use_xvfb $screen_w and $screen_h.
set -euo pipefail

# The folder of the tests, for the helpers beside them.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# fail WHY...: the check failed; the test ends with it.
fail() {
  echo "FAIL $*"
  exit 1
}

# need_tools WHAT [PACKAGES TOOL...]: exit 77 (skipped) when a tool is
# missing; without a list, what a test of the window on screenshots needs.
need_tools() {
  local what=$1 packages="xvfb xdotool imagemagick python3" missing="" tool
  shift
  if [ $# -gt 0 ]; then
    packages=$1
    shift
  else
    set -- Xvfb xdotool import convert python3
  fi
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
  done
  if [ -n "$missing" ]; then
    echo "SKIPPED: $what needs$missing (Debian: $packages)"
    exit 77
  fi
  # SDL's and the X libraries' own allocations kept to the end of the process.
  export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
}

# True in the script's first run, before it runs itself again under an X
# server of its own; then it makes the work folder afresh.
outer_run() {
  [ -z "${PADDLE13_SDL_TEST_INNER:-}" ] || return 1
  rm -rf "$work"
  mkdir -p "$work"
}

# Runs COMMAND... with DISPLAY on an X server of its own, of the screen size
# WxH given. Xvfb takes a free display number itself (-displayfd): picking one
# beforehand, as xvfb-run -a does, races with the other tests started at the
# same moment, and the loser talks to a server whose cookie it lacks.
with_own_xvfb() {
  local screen=$1 dir xvfb status=0
  shift
  dir=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$dir/display" >"$dir/log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$dir/display" ] || ! kill -0 "$xvfb" 2>/dev/null && break
    sleep 0.1
  done
  if [ ! -s "$dir/display" ]; then
    echo "FAIL no X server: $(head -3 "$dir/log")"
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$dir"
    return 1
  fi
  DISPLAY=:$(tr -d '\n' <"$dir/display") "$@" || status=$?
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -rf "$dir"
  return "$status"
}

# Runs this script again with the same arguments under its own X server, of
# the screen size WxH given (default 1280x1024).
under_xvfb() {
  PADDLE13_SDL_TEST_INNER=1 PADDLE13_SDL_TEST_SCREEN=${1:-1280x1024} \
    with_own_xvfb "${1:-1280x1024}" bash "$0" "${@:2}"
}
exec_under_xvfb() {
  local status=0
  export PADDLE13_SDL_TEST_INNER=1
  with_own_xvfb 1280x1024 bash "$0" "$@" || status=$?
  exit "$status"
}

# Inside that server: SDL on X with audio to a file, the games kept in the
# work folder, and the screen's size.
use_xvfb() {
  export SDL_VIDEODRIVER=x11
  export SDL_AUDIODRIVER=disk
  export XDG_DATA_HOME=$work/data
  local screen=${PADDLE13_SDL_TEST_SCREEN:-1280x1024}
  screen_w=${screen%x*}
  screen_h=${screen#*x}
}

checks() { python3 "$here/sdl_checks.py" "$@"; }

shot() {
  import -window root "$work/$1.png"
  convert "$work/$1.png" -depth 8 "rgb:$work/$1.rgb"
}

# Waits up to a limit for a command to succeed; the limits only bound a hang.
wait_for() {
  local tries=$1
  shift
  for _ in $(seq "$tries"); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.2
  done
  return 1
}

# start NAME [OPTIONS...]: paddle13 with the options, its window found and
# focused; its standard output to $stdout_to when set; its audio in NAME.raw.
# Esc closes it at once, without the end screen, unless $end_screen is set.
start() {
  local name=$1
  shift
  [ -n "${end_screen:-}" ] || set -- --no-end-screen "$@"
  rm -f "$work/$name.raw" "$work/$name.fifo"
  mkfifo "$work/$name.fifo"
  SDL_DISKAUDIOFILE="$work/$name.fifo" PADDLE13_EXIT_REPORT="$work/$name.exit" \
    "$paddle13" "$@" >"${stdout_to:-$work/$name.out}" 2>"$work/$name.err" &
  pid=$!
  checks collect "$work/$name.fifo" "$work/$name.raw" "$pid" </dev/null >/dev/null 2>&1 &
  collector=$!
  if ! wait_for 100 xdotool search --name '^Paddle13$'; then
    echo "FAIL $name: no window"
    cat "$work/$name.err"
    exit 1
  fi
  window=$(xdotool search --name '^Paddle13$' | head -1)
  xdotool windowfocus "$window" || true
  sleep 0.2
}

paddle_visible() {
  shot "$1" && checks paddle "$work/$1.rgb" "$screen_w" "$screen_h"
}

# From the credits to play: a key ends the pause; play shows the paddle.
into_play() {
  local name=$1
  # The credits scroll in first; the pause waits for a key only once they stand.
  sleep 1.5
  xdotool key space
  if ! wait_for 100 paddle_visible "$name-play"; then
    echo "FAIL $name: play did not begin (no paddle on the screen)"
    exit 1
  fi
}

# finish NAME EXIT_CODE ENDED_BY [GAME_CODE]: how paddle13 ended, and the
# machine's state then; the game's own code is the exit code unless given.
finish() {
  local name=$1 want_code=$2 want_ended=$3 game_code=${4:-$2}
  local code=0
  wait "$pid" || code=$?
  wait "$collector" || true
  if [ "$code" -ne "$want_code" ]; then
    echo "FAIL $name: exit code $code, expected $want_code"
    cat "$work/$name.err"
    exit 1
  fi
  local expected="exit_code=$game_code ended_by=$want_ended video_mode=03 pit_divisor=65536 vector08=firmware vector09=firmware"
  local record
  record=$(cat "$work/$name.exit" 2>/dev/null || true)
  if [ "$record" != "$expected" ]; then
    echo "FAIL $name: exit record '$record', expected '$expected'"
    exit 1
  fi
  echo "ok $name: exit code $code, $record"
}
