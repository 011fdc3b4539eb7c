#!/usr/bin/env bash
# The real paddle13 in a real X server: plays (a key ends the credits' pause,
# Right moves the paddle, Esc ends), is closed by the window manager's close
# message, and is stopped by SIGTERM while it plays without an audio device;
# each run leaves its exit record. Without a display it says so and ends.
#   run_sdl_test.sh PADDLE13 WORK_DIR
# Exit 77 (skipped) when the X tools are missing.
. "$(dirname "$0")/lib.sh"

paddle13=$1
work=$2
need_tools "the SDL window test"

if outer_run; then
  code=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$paddle13" >"$work/nodisplay.out" 2>"$work/nodisplay.err" || code=$?
  if [ "$code" -ne 1 ] || [ "$(wc -l <"$work/nodisplay.err")" -ne 1 ] ||
     ! grep -q '^paddle13: cannot open a display' "$work/nodisplay.err"; then
    echo "FAIL no display: exit code $code, stderr:"
    cat "$work/nodisplay.err"
    exit 1
  fi
  echo "ok no display: exit code 1, $(cat "$work/nodisplay.err")"
  exec_under_xvfb "$@"
fi

use_xvfb

# 1. Play: the picture in 4:3 inside its border, Right moves the paddle, Esc ends.
start play
sleep 1
shot attract
read -r px py pw ph bw bh < <(checks picture "$work/attract.rgb" $screen_w $screen_h)
python3 - "$pw" "$ph" "$bw" "$bh" <<'EOF'
import sys
pw, ph, bw, bh = map(int, sys.argv[1:])
aspect = pw / ph
if abs(aspect - 4 / 3) > 0.01:
    sys.exit(f"FAIL picture {pw}x{ph} is not 4:3 ({aspect:.4f})")
# 4 picture pixels of border on each side, and a pixel 1.2 times as high as wide.
for name, got, want in (("side", bw, 4 * pw / 320), ("top", bh, 4 * 1.2 * pw / 320)):
    if abs(got - want) > 1.5:
        sys.exit(f"FAIL {name} border {got} px, expected {want:.1f}")
print(f"ok picture {pw}x{ph} (aspect {aspect:.4f}), border {bw}/{bh} px")
EOF
into_play play
before=$(checks paddle "$work/play-play.rgb" $screen_w $screen_h)
xdotool keydown Right
sleep 0.8
moving=$(paddle_visible held)
xdotool keyup Right
if [ "$moving" -le "$before" ]; then
  echo "FAIL play: the paddle did not move right while Right was held ($before -> $moving)"
  exit 1
fi
echo "ok paddle moved right while Right was held: column $before -> $moving"
xdotool keydown Escape; sleep 0.2; xdotool keyup Escape
finish play 0 program
read -r tone_ms tone_hz _ < <(checks tone "$work/play.raw")
python3 - "$tone_ms" "$tone_hz" <<'EOF'
import sys
ms, hz = map(float, sys.argv[1:])
if not (9.0 <= ms <= 11.0 and 90 <= hz <= 110):
    sys.exit(f"FAIL the first tone is {ms} ms at {hz} Hz, expected about 10 ms of 100 Hz")
print(f"ok the first tone of play: {ms} ms at {hz} Hz")
EOF
# Every tone whole: one whose first edge the machine told of late starts
# late, but neither it nor a later edge of it is cut.
checks tones "$work/play.raw" | python3 -c "
import sys
tones = [float(line) for line in sys.stdin]
cut = [ms for ms in tones if not 9.0 <= ms <= 11.0]
if cut:
    sys.exit(f'FAIL tones of {cut} ms among {tones}, each should be about 10 ms')
print(f'ok every tone of play about 10 ms: {tones}')
"

# 2. The window closed during play.
start close
into_play close
checks close "$window"
finish close 0 host

# 3. SIGTERM during play, with no audio device to play on: ALSA with a
# configuration that names no card, whose library would complain in lines of
# its own; stderr holds our one warning and nothing else.
: > "$work/no-card.conf"
SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH="$work/no-card.conf" start term
into_play term
kill -TERM "$pid"
finish term 143 host
if [ "$(grep -c '^paddle13: no audio' "$work/term.err")" -ne 1 ] || [ "$(wc -l < "$work/term.err")" -ne 1 ]; then
  echo "FAIL term: not one line, the warning about the missing audio device, on stderr:"
  cat "$work/term.err"
  exit 1
fi
echo "ok term: played without sound after: $(grep '^paddle13: no audio' "$work/term.err")"

# 4. SIGINT while the credits wait for a key: the timer already runs, and comes back.
start int
sleep 1.5
kill -INT "$pid"
finish int 130 host

echo "all SDL window checks passed"
