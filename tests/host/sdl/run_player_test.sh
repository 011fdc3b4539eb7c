#!/usr/bin/env bash
# What a player has of paddle13 beyond the game: its command line without a
# display; a tap as short as xdotool's reaching the game; a recording that
# paddle13-headless and --replay play back to the same trace; Alt+Pause
# stopping the machine, and a window off the screen too; Alt+M silencing it;
# fullscreen and back on a server without a window manager; --nosound,
# --scale 2 and --pause-on-focus-loss; a paused or hidden game ended by a
# signal or the close button with every output finished.
#   run_player_test.sh PADDLE13 PADDLE13_HEADLESS WORK_DIR
# Exit 77 (skipped) when the X tools are missing.
. "$(dirname "$0")/lib.sh"

paddle13=$1
headless=$2
work=$3
need_tools "the SDL player test"

if outer_run; then
  # The command line needs no display, and opens none.
  bare() { env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$paddle13" "$@"; }
  code=0
  bare --help >"$work/help.out" 2>"$work/help.err" || code=$?
  [ "$code" -eq 0 ] && [ ! -s "$work/help.err" ] && grep -q '^Usage: paddle13' "$work/help.out" ||
    fail "--help: exit code $code, $(head -c 300 "$work/help.err")"
  code=0
  version=$(bare --version 2>&1) || code=$?
  [ "$code" -eq 0 ] && [[ "$version" =~ ^paddle13\ [0-9]+\.[0-9]+ ]] || fail "--version: exit code $code, '$version'"
  code=0
  bare --scale 0 >"$work/bad.out" 2>"$work/bad.err" || code=$?
  [ "$code" -eq 2 ] && [ ! -s "$work/bad.out" ] && head -1 "$work/bad.err" | grep -q '^paddle13: --scale' &&
    [ "$(tail -n +2 "$work/bad.err")" = "$(cat "$work/help.out")" ] ||
    fail "--scale 0: exit code $code, stderr: $(cat "$work/bad.err")"
  echo "ok without a display: --help, $version, --scale 0 gives exit code 2 and '$(head -1 "$work/bad.err")'"
  exec_under_xvfb "$@"
fi

use_xvfb

title() { xdotool getwindowname "$window"; }
# The title without the score it says in play: what it says of the host.
title_is() { [ "$(title | sed 's/ - Score [0-9]* · Best [0-9]*//; s/^Paddle13, /Paddle13 - /')" = "$1" ]; }
picture_of() { shot "$1" && checks picture "$work/$1.rgb" $screen_w $screen_h; }

# 1. A recording: taps as short as xdotool makes them (Space into play, the
# plain Pause key, Esc to end) all reach the game, and the recording plays
# back to the very trace of the window, headless and in the window.
start record --record "$work/game.keys" --trace "$work/window.jsonl"
into_play record
xdotool keydown Right; sleep 0.5; xdotool keyup Right
xdotool key Pause
sleep 0.3
xdotool key Escape
for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "record: the tap of Esc did not end the game"
finish record 0 program
grep -q ' down Pause$' "$work/game.keys" || fail "record: the plain Pause key did not reach the game: $(cat "$work/game.keys")"
python3 - "$work/game.keys" <<'PY'
import sys
times = {}
for line in open(sys.argv[1]):
    words = line.split()
    if not words or words[0].startswith("#"):
        continue
    if float(words[0]) != int(float(words[0])):
        sys.exit(f"FAIL record: a key byte off the whole millisecond: {line.strip()}")
    times.setdefault((words[1], words[2]), float(words[0]))
held = times.get(("up", "Space"), 0) - times.get(("down", "Space"), 0)
if held < 20:
    sys.exit(f"FAIL record: Space tapped by xdotool held {held} ms of machine time, not at least 20")
if ("down", "Esc") not in times:
    sys.exit("FAIL record: no Esc in the recording")
print(f"ok record: Space tapped by xdotool held {held:g} ms of machine time; every byte on a whole millisecond")
PY
"$headless" --keys "$work/game.keys" --trace "$work/headless.jsonl" >/dev/null
cmp "$work/window.jsonl" "$work/headless.jsonl" ||
  fail "record: the headless replay's trace differs from the window's"
echo "ok record: paddle13-headless --keys gives the window's trace ($(wc -l <"$work/window.jsonl") lines)"

start replay --replay "$work/game.keys" --trace "$work/replay.jsonl"
# The keyboard plays no part in a replay.
sleep 2.5
xdotool key Left Left Right
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
finish replay 0 program
cmp "$work/window.jsonl" "$work/replay.jsonl" || fail "replay: its trace differs from the recording's"
echo "ok replay: --replay in the window gives the recording's trace"

# 2. Alt+Pause stops the machine (the picture stands still, the title says
# so) and goes on; Alt+M silences the speaker and says so.
start pause --trace "$work/pause.jsonl"
into_play pause
xdotool key alt+Pause
wait_for 20 title_is 'Paddle13 - paused (Alt+Pause)' ||
  fail "pause: the title is '$(title)'"
paused_title=$(title)
sleep 0.3
shot paused-a
sleep 0.7
shot paused-b
cmp -s "$work/paused-a.rgb" "$work/paused-b.rgb" || fail "pause: the picture moved while paused"
xdotool key alt+Pause
wait_for 20 title_is 'Paddle13' || fail "pause: the title is '$(title)' after resuming"
sleep 0.5
shot resumed
cmp -s "$work/paused-b.rgb" "$work/resumed.rgb" && fail "pause: the picture stands still after resuming"
echo "ok pause: the picture stood still for 0.7 s under '$paused_title' and moves again"
# A window taken off the screen (minimised, or unmapped as here without a
# window manager) pauses, and back on the screen goes on.
xdotool windowunmap "$window"
wait_for 20 title_is 'Paddle13 - paused (Alt+Pause)' ||
  fail "hidden: the title is '$(title)'"
xdotool windowmap "$window"
wait_for 20 title_is 'Paddle13' || fail "shown again: the title is '$(title)'"
xdotool windowfocus "$window" || true
echo "ok hidden: the game paused while its window was off the screen"
xdotool key alt+m
wait_for 20 title_is 'Paddle13 - muted (Alt+M)' || fail "mute: the title is '$(title)'"
muted_at=$(stat -c %s "$work/pause.raw")
sleep 4
xdotool key Escape
finish pause 0 program
python3 - "$work/pause.raw" "$muted_at" "$work/pause.jsonl" <<'PY'
import json, struct, sys
raw = open(sys.argv[1], "rb").read()
# The audio file runs up to a few buffers ahead of what was heard.
start = int(sys.argv[2]) + 48000 * 2 // 10
after = struct.unpack(f"<{(len(raw) - start) // 2}h", raw[start:start + (len(raw) - start) // 2 * 2])
events = [json.loads(l) for l in open(sys.argv[3])]
end = events[-1]["t"]
tones = [e for e in events if e["ev"] == "tone" and e["t"] > end - 3000]
if not tones:
    sys.exit("FAIL mute: the game sounded no tone in its last 3 s; nothing to silence")
loudest = max((abs(s) for s in after), default=0)
if loudest > 300:
    sys.exit(f"FAIL mute: {len(tones)} tones sounded after Alt+M, the output reached {loudest}")
print(f"ok mute: {len(tones)} tones of the game's last 3 s silent under Alt+M (peak {loudest})")
PY

# 3. Fullscreen and back, on a server with no window manager: the picture
# comes back whole, where it was.
start full
sleep 1
read -r -a before < <(picture_of full-window)
xdotool key F11
sleep 1
read -r -a fullscreen < <(picture_of full-screen)
[ "${fullscreen[2]}" -gt "${before[2]}" ] || fail "fullscreen: picture ${fullscreen[*]}, was ${before[*]}"
xdotool key F11
sleep 1
read -r -a back < <(picture_of full-back)
[ "${back[*]}" = "${before[*]}" ] || fail "fullscreen: back in the window the picture is ${back[*]}, was ${before[*]}"
xdotool key alt+Return
sleep 1
read -r -a again < <(picture_of full-again)
[ "${again[*]}" = "${fullscreen[*]}" ] || fail "Alt+Enter: picture ${again[*]}, fullscreen was ${fullscreen[*]}"
xdotool key alt+Return
sleep 1
read -r -a back < <(picture_of full-back2)
[ "${back[*]}" = "${before[*]}" ] || fail "Alt+Enter: back in the window the picture is ${back[*]}, was ${before[*]}"
checks close "$window"
finish full 0 host
echo "ok fullscreen: picture ${fullscreen[2]}x${fullscreen[3]} on the screen, ${before[2]}x${before[3]} in the window before and after, with F11 and Alt+Enter"

# 4. --nosound opens no audio device; --scale 2 makes a 640 x 480 window;
# --pause-on-focus-loss pauses while the keyboard is elsewhere.
start nosound --nosound --scale 2 --pause-on-focus-loss
sleep 1
[ -e "$work/nosound.raw" ] && fail "--nosound: an audio device was opened"
geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }')
[ "$geometry" = "640x480" ] || fail "--scale 2: the window is $geometry"
read -r -a small < <(picture_of nosound)
xdotool windowfocus "$(checks root)"
wait_for 20 title_is 'Paddle13 - paused (Alt+Pause)' ||
  fail "--pause-on-focus-loss: without the keyboard the title is '$(title)'"
# The pause sign says so over the picture too.
sleep 0.3
shot unfocused
checks overlay "$work/unfocused.rgb" $screen_w $screen_h 91 109 yes >/dev/null ||
  fail "--pause-on-focus-loss: no pause sign over the picture (see $work/unfocused.png)"
xdotool windowfocus "$window"
wait_for 20 title_is 'Paddle13' ||
  fail "--pause-on-focus-loss: with the keyboard back the title is '$(title)'"
checks close "$window"
finish nosound 0 host
[ -s "$work/nosound.err" ] && fail "--nosound: stderr says $(cat "$work/nosound.err")"
echo "ok --nosound --scale 2 --pause-on-focus-loss: no audio device, a 640x480 window, picture ${small[2]}x${small[3]}, paused while the keyboard was elsewhere"

# 5. A game that stands still still ends at once the orderly way, by a signal
# or the close button: its exit record, its trace's exit line, no temporary.
for c in "paused_term pause TERM 143" "paused_hup pause HUP 129" "hidden_int hide INT 130" "paused_close pause close 0"; do
  read -r name how ending want <<<"$c"
  start "$name" --trace "$work/$name.jsonl"
  sleep 1
  if [ "$how" = pause ]; then
    xdotool key alt+Pause
  else
    xdotool windowunmap "$window"
  fi
  wait_for 20 title_is 'Paddle13 - paused (Alt+Pause)' ||
    fail "$name: the title is '$(title)'"
  if [ "$ending" = close ]; then
    checks close "$window"
  else
    kill -s "$ending" "$pid"
  fi
  finish "$name" "$want" host
  [ "$(tail -1 "$work/$name.jsonl" | python3 -c 'import json, sys; print(json.load(sys.stdin)["ev"])')" = exit ] ||
    fail "$name: the trace does not end with its exit line"
  leftovers=$(find "$work" -name "$name.jsonl?*")
  [ -z "$leftovers" ] || fail "$name: temporaries left: $leftovers"
  grep -q '^paddle13:' "$work/$name.err" && fail "$name: stderr says $(grep '^paddle13:' "$work/$name.err")"
  echo "ok $name: ended while standing still ($how, then $ending), its trace whole"
done

echo "all SDL player checks passed"
