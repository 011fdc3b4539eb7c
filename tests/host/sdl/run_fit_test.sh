#!/usr/bin/env bash
# The window opens fully on the screen: at 1366 x 768 the default scale 3
# (960 x 720) with room for a title bar; at 1280 x 1024 --scale 5 (1600 x
# 1200) is lowered to 4 (1280 x 960), and one line says so.
#   run_fit_test.sh PADDLE13 WORK_DIR
# Exit 77 (skipped) when the X tools are missing.
. "$(dirname "$0")/lib.sh"

paddle13=$1
work=$2
need_tools "the SDL window-fit test"

if outer_run; then
  under_xvfb 1366x768 "$@" default 960x720 ""
  under_xvfb 1280x1024 "$@" --scale=5 1280x960 "paddle13: --scale 5 is larger than"
  echo "all SDL window-fit checks passed"
  exit 0
fi

use_xvfb
options=$3 want=$4 said=$5
name="fit-${screen_w}x${screen_h}"
if [ "$options" = default ]; then start "$name" --nosound; else start "$name" --nosound "$options"; fi
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "${WIDTH}x${HEIGHT}" = "$want" ] || fail "$name $options: the window is ${WIDTH}x${HEIGHT}, expected $want"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ "$((X + WIDTH))" -le "$screen_w" ] && [ "$((Y + HEIGHT))" -le "$screen_h" ] ||
  fail "$name $options: the window at $X,$Y ${WIDTH}x${HEIGHT} leaves the ${screen_w}x${screen_h} screen"
shot "$name"
checks picture "$work/$name.rgb" "$screen_w" "$screen_h" >/dev/null || fail "$name: no whole picture on the screen"
checks close "$window"
finish "$name" 0 host
if [ -z "$said" ]; then
  [ ! -s "$work/$name.err" ] || fail "$name: stderr says $(cat "$work/$name.err")"
else
  [ "$(wc -l <"$work/$name.err")" -eq 1 ] && grep -q "^$said" "$work/$name.err" ||
    fail "$name: stderr says '$(cat "$work/$name.err")', not one line '$said...'"
fi
echo "ok $name $options: ${WIDTH}x${HEIGHT} at $X,$Y, whole on the screen${said:+; $(cat "$work/$name.err")}"
