#!/usr/bin/env bash
# What the window says and keeps beyond the game's own picture: the keys'
# hint over the credits (and none with --no-hints), the pause sign in the
# window and fullscreen, F12's screenshot in the pictures folder without the
# sign, the volume shown as Alt+Down turns it, --volume 0 silent, and "Keep
# cool !" shown after Ctrl+Alt+Del until a key or by itself a few seconds
# later.
#   run_overlay_test.sh PADDLE13 WORK_DIR
# Exit 77 (skipped) when the X tools are missing.
. "$(dirname "$0")/lib.sh"

paddle13=$1
work=$2
need_tools "the SDL overlay test"

if outer_run; then
  exec_under_xvfb "$@"
fi

use_xvfb

# The overlay's text rows in the picture: the pause sign's two lines in the
# middle, the hint's two at the foot, a note's first line at the top (the
# screenshot's note takes up to four).
sign_rows="91 109"
hint_rows="173 191"
note_rows="9 17"
overlay_shown() {
  shot "$1"
  # shellcheck disable=SC2086
  checks overlay "$work/$1.rgb" "$screen_w" "$screen_h" $2 "$3"
}
# What the window shows next may take a frame or two under load.
overlay() {
  wait_for 15 overlay_shown "$@" || fail "$1: $(overlay_shown "$@" 2>&1 | tail -1) (see $work/$1.png)"
}

# 1. The hint over the credits, gone with the first key; none with --no-hints.
start hint
sleep 1.5
overlay hint-credits "$hint_rows" yes
into_play hint
overlay hint-play "$hint_rows" no
xdotool key Escape
finish hint 0 program
start nohint --no-hints
sleep 1.5
overlay nohint-credits "$hint_rows" no
checks close "$window"
finish nohint 0 host
echo "ok hint: the keys over the credits until the first key, none with --no-hints"

# 2. The pause sign in the window and fullscreen, gone when the game goes on;
# F12 while paused saves the picture without it, and says where at the top.
mkdir -p "$work/home/.config" "$work/home/Shots"
echo 'XDG_PICTURES_DIR="$HOME/Shots"' >"$work/home/.config/user-dirs.dirs"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" start pause
into_play pause
xdotool key alt+Pause
sleep 0.5
overlay sign-window "$sign_rows" yes
xdotool key F11
sleep 1
overlay sign-fullscreen "$sign_rows" yes
xdotool key F11
sleep 1
xdotool key F12
sleep 0.5
overlay note "$note_rows" yes
overlay sign-at-f12 "$sign_rows" yes
png=$(find "$work/home/Shots" -name 'paddle13-*.png')
[ "$(echo "$png" | wc -w)" -eq 1 ] || fail "F12: not one PNG in the pictures folder: $(ls -R "$work/home")"
read -r png_w png_h < <(identify -format '%w %h\n' "$png")
[ "$((png_w * 3))" -eq "$((png_h * 4))" ] && [ "$png_w" -ge 640 ] || fail "F12: the PNG is $png_w x $png_h"
read -r -a picture < <(checks picture "$work/sign-at-f12.rgb" "$screen_w" "$screen_h")
[ "$((picture[2] - png_w))" -le 4 ] && [ "$((png_w - picture[2]))" -le 4 ] ||
  fail "F12: the PNG is $png_w wide, the picture in the window ${picture[2]}"
convert "$png" -depth 8 "rgb:$work/f12.rgb"
# shellcheck disable=SC2086
difference=$(checks screenshot "$work/sign-at-f12.rgb" "$screen_w" "$screen_h" "$work/f12.rgb" "$png_w" "$png_h" $sign_rows 0 50) ||
  fail "F12: $difference"
xdotool key alt+Pause
sleep 0.5
overlay sign-gone "$sign_rows" no
# The volume shows at the top once F12's note is gone.
sleep 2
overlay note-gone "$note_rows" no
xdotool key alt+Down
sleep 0.3
overlay volume "$note_rows" yes
xdotool key Escape
finish pause 0 program
echo "ok pause sign in the window and fullscreen; F12 saved $(basename "$png") ($png_w x $png_h, off the screen's picture by $difference), without the sign"

# 3. --volume 0: the game sounds its tones, the audio device hears silence.
start quiet --volume 0 --trace "$work/quiet.jsonl"
into_play quiet
sleep 1.5
xdotool key Escape
finish quiet 0 program
tones=$(grep -c '"ev":"tone"' "$work/quiet.jsonl" || true)
[ "$tones" -gt 0 ] || fail "--volume 0: the game sounded no tone"
loudest=$(python3 -c 'import sys, array; a = array.array("h", open(sys.argv[1], "rb").read()); print(max(map(abs, a), default=0))' "$work/quiet.raw")
[ "$loudest" -eq 0 ] || fail "--volume 0: the audio reached $loudest"
echo "ok --volume 0: $tones tones, $(stat -c %s "$work/quiet.raw") bytes of audio, all silent"

# 4. Ctrl+Alt+Del in play: "Keep cool !" stays in the game's own window
# (never a second one) until a key, or by itself a few seconds later; then
# the program's own code. "sent": the keys as events sent to the window, as
# a tool sends them, which once ended the text screen at once or with an X
# error.
for how in key wait sent; do
  start "cool-$how"
  into_play "cool-$how"
  if [ "$how" = sent ]; then
    xdotool key --window "$window" ctrl+alt+Delete
  else
    # Held a while, as a hand does: the keys still down as the text screen
    # comes do not take it away.
    xdotool keydown ctrl+alt+Delete
    sleep 0.3
    xdotool keyup ctrl+alt+Delete
  fi
  wait_for 50 grep -qx 'Keep cool !' "$work/cool-$how.out" || fail "cool-$how: Ctrl+Alt+Del did not reach the game"
  text_shown() {
    local text_window X= Y= WIDTH= HEIGHT=
    text_window=$(xdotool search --name '^Paddle13$') && [ "$text_window" = "$window" ] || return 1
    eval "$(xdotool getwindowgeometry --shell "$text_window")"
    shot "cool-$how-text"
    checks text "$work/cool-$how-text.rgb" "$screen_w" "$screen_h" "$X" "$Y" "$WIDTH" "$HEIGHT" "Keep cool !"
  }
  wait_for 25 text_shown ||
    fail "cool-$how: $(text_shown 2>&1 | tail -1) (windows: $(xdotool search --name '^Paddle13$' | tr '\n' ' '), the game's $window; see $work/cool-$how-text.png)"
  if [ "$how" = sent ]; then
    sleep 2
    text_shown || fail "cool-sent: the text screen is gone within 2 s: $(text_shown 2>&1 | tail -1); stderr: $(cat "$work/cool-sent.err")"
    wait_for 60 bash -c "! kill -0 $pid" || fail "cool-sent: the text screen stayed"
    ! grep -q 'X Error' "$work/cool-sent.err" || fail "cool-sent: $(cat "$work/cool-sent.err")"
  elif [ "$how" = key ]; then
    xdotool windowfocus "$(xdotool search --name '^Paddle13$' | head -1)" || true
    sleep 0.5
    xdotool key space
    wait_for 20 bash -c "! kill -0 $pid" || fail "cool-key: a key did not end the text screen"
  else
    wait_for 60 bash -c "! kill -0 $pid" || fail "cool-wait: the text screen stayed"
  fi
  finish "cool-$how" 0 program
  grep -qx 'Keep cool !' "$work/cool-$how.out" || fail "cool-$how: stdout says $(cat "$work/cool-$how.out")"
done
echo "ok Keep cool !: on the text screen in the window after Ctrl+Alt+Del, until a key or by itself"

echo "all SDL overlay checks passed"
