#!/usr/bin/env bash
# The window opens fully on the screen: at 1366 x 768 the default scale 3
# (960 x 720) with room for a title bar; at 1280 x 1024 --scale 5 (1600 x
# 1200) is lowered to 4 (1280 x 960), and one line says so; at 1024 x 768
# under a window manager whose frame is thicker than the room kept for it,
# the default window is made smaller so that it fits with its frame.
#   run_fit_test.sh PADDLE13 WORK_DIR
# Exit 77 (skipped) when the X tools are missing.
. "$(dirname "$0")/lib.sh"

paddle13=$1
work=$2
need_tools "the SDL window-fit test"

if outer_run; then
  under_xvfb 1366x768 "$@" default 960x720 ""
  under_xvfb 1280x1024 "$@" --scale=5 1280x960 "paddle13: --scale 5 is larger than"
  under_xvfb 1024x768 "$@" default 640x480 "" "48 6 8"
  echo "all SDL window-fit checks passed"
  exit 0
fi

use_xvfb
options=$3 want=$4 said=$5 frame=${6:-}
name="fit-${screen_w}x${screen_h}"
# A window manager's frame: TOP SIDES BOTTOM.
top=0 sides=0 bottom=0
if [ -n "$frame" ]; then
  read -r top sides bottom <<<"$frame"
  checks wm $frame >"$work/$name.wm" 2>&1 &
  wm=$!
  wait_for 25 grep -q managing "$work/$name.wm" || fail "$name: the window manager did not start: $(cat "$work/$name.wm")"
fi
if [ "$options" = default ]; then start "$name" --nosound; else start "$name" --nosound "$options"; fi
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "${WIDTH}x${HEIGHT}" = "$want" ] || fail "$name $options: the window is ${WIDTH}x${HEIGHT}, expected $want"
[ "$((X - sides))" -ge 0 ] && [ "$((Y - top))" -ge 0 ] && [ "$((X + WIDTH + sides))" -le "$screen_w" ] &&
  [ "$((Y + HEIGHT + bottom))" -le "$screen_h" ] ||
  fail "$name $options: the window at $X,$Y ${WIDTH}x${HEIGHT} in a frame of $top $sides $bottom leaves the ${screen_w}x${screen_h} screen"
shot "$name"
checks picture "$work/$name.rgb" "$screen_w" "$screen_h" >/dev/null || fail "$name: no whole picture on the screen"
checks close "$window"
finish "$name" 0 host
[ -z "$frame" ] || kill "$wm" 2>/dev/null || true
if [ -z "$said" ]; then
  [ ! -s "$work/$name.err" ] || fail "$name: stderr says $(cat "$work/$name.err")"
else
  [ "$(wc -l <"$work/$name.err")" -eq 1 ] && grep -q "^$said" "$work/$name.err" ||
    fail "$name: stderr says '$(cat "$work/$name.err")', not one line '$said...'"
fi
echo "ok $name $options: ${WIDTH}x${HEIGHT} at $X,$Y, whole on the screen${said:+; $(cat "$work/$name.err")}"
