#!/usr/bin/env bash
# The Windows build played under Wine beside the Linux build: the headless
# player's traces, pictures, animation and sound byte for byte the golden
# ones; the window plays a --replay to its end with exit code 0 and the
# Linux player's trace, and says when it plays without sound; a --record
# played headless on Linux gives the window's trace; the picture tool puts
# a new picture behind a copy of an .exe, which then shows it; a bad
# option gives Linux's exit code; an output replaces the file it names, and
# two options naming one file by two spellings are refused as on Linux.
#   wine_test.sh WINDOWS_DIR LINUX_HEADLESS LINUX_PICTURE_TOOL WORK_DIR
# WINDOWS_DIR holds paddle13.exe, paddle13-headless.exe, paddle13-picture.exe
# and SDL2.dll (the Windows zip's contents). Exit 77 (skipped) without Wine.
. "$(dirname "$0")/../host/sdl/lib.sh"
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
windows=$(cd "$1" && pwd)
linux_headless=$(realpath "$2")
linux_picture=$(realpath "$3")
work=$(realpath -m "$4")
need_tools "the Windows build's test under Wine" "wine xvfb xdotool" wine Xvfb xdotool

if outer_run; then
  # A Wine prefix of the test's own, made once: later runs skip its minute.
  export WINEPREFIX=${PADDLE13_WINEPREFIX:-$source_dir/.cache/wine}
  export WINEDEBUG=-all
  # No Mono or Gecko installer dialogs; Wine's sound driver finds no card
  # on a CI machine and says so on stderr, which the checks read around.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -e "$WINEPREFIX/system.reg" ]; then
    with_own_xvfb 1024x768 wineboot -i >/dev/null 2>&1 || fail "wineboot could not make $WINEPREFIX"
  fi
  PADDLE13_SDL_TEST_INNER=1 with_own_xvfb 1024x768 bash "$0" "$@"
  exit $?
fi

win_headless() { wine "$windows/paddle13-headless.exe" "$@"; }
cd "$work"

# 1. The golden outputs, through a wrapper that check.sh calls as the player.
printf '#!/bin/sh\nexec wine "%s" "$@"\n' "$windows/paddle13-headless.exe" >"$work/headless.sh"
chmod +x "$work/headless.sh"
sh "$source_dir/tests/golden/check.sh" "$work/headless.sh" "$source_dir" >"$work/golden.out" 2>&1 ||
  fail "golden: $(grep -v ': OK$' "$work/golden.out" | head -5)"
echo "ok golden: the traces, PNG, GIF and WAV of paddle13-headless.exe are the Linux build's"

# 2. A bad option: the exit code of Linux's, for each program.
for program in paddle13-headless paddle13; do
  linux_code=0
  if [ "$program" = paddle13-headless ]; then
    "$linux_headless" --no-such-option >/dev/null 2>&1 || linux_code=$?
  else
    linux_code=2
  fi
  code=0
  wine "$windows/$program.exe" --no-such-option >"$work/bad.out" 2>"$work/bad.err" || code=$?
  [ "$code" -eq "$linux_code" ] && [ "$code" -ne 0 ] ||
    fail "$program.exe --no-such-option: exit code $code, Linux's $linux_code: $(head -c 300 "$work/bad.err")"
  grep -q -- '--no-such-option' "$work/bad.err" || fail "$program.exe --no-such-option said: $(head -c 300 "$work/bad.err")"
done
echo "ok a bad option: exit code $linux_code from paddle13.exe and paddle13-headless.exe, as on Linux"

# An output over an existing file replaces it whole (Windows renames no file
# still open, nor one over another without being asked); one file named by
# two spellings is one file on Windows too, though its inode number is 0.
printf 'an older and longer file than the trace that replaces it\n%.0s' $(seq 10000) >"$work/again.jsonl"
win_headless --keys "$source_dir/demo/demo.keys" --until 3000 --trace "$work/again.jsonl" >/dev/null 2>&1 ||
  fail "outputs: the trace over an existing file failed"
"$linux_headless" --keys "$source_dir/demo/demo.keys" --until 3000 --trace "$work/again-linux.jsonl" >/dev/null
cmp -s "$work/again.jsonl" "$work/again-linux.jsonl" || fail "outputs: the trace over an existing file is not Linux's"
ls "$work"/again.jsonl.* >/dev/null 2>&1 && fail "outputs: a temporary was left beside the trace"
linux_code=0
"$linux_headless" --until 100 --trace "$work/one.out" --wav "$work/./one.out" >/dev/null 2>&1 || linux_code=$?
code=0
win_headless --until 100 --trace "$work/one.out" --wav "$work/./one.out" >/dev/null 2>"$work/one.err" || code=$?
[ "$code" -eq "$linux_code" ] && [ "$code" -ne 0 ] && grep -q 'name the same file' "$work/one.err" ||
  fail "outputs: one file by two names: exit code $code, Linux's $linux_code: $(head -c 300 "$work/one.err")"
echo "ok outputs: a trace replaces an existing file; one file by two names is refused with exit code $code"

# 3. The window replays the demo to its end: exit code 0, the Linux
# player's trace, and without a sound card it says so and plays on.
"$linux_headless" --keys "$source_dir/demo/demo.keys" --trace "$work/linux.jsonl" >/dev/null
code=0
timeout 120 wine "$windows/paddle13.exe" --replay "$source_dir/demo/demo.keys" --trace "$work/window.jsonl" \
  >"$work/replay.out" 2>"$work/replay.err" || code=$?
[ "$code" -eq 0 ] || fail "replay: exit code $code: $(grep -v '^ALSA' "$work/replay.err" | head -5)"
cmp -s "$work/linux.jsonl" "$work/window.jsonl" || fail "replay: the window's trace differs from Linux's"
sound=$(grep '^paddle13:' "$work/replay.err" || true)
[ -z "$sound" ] || grep -q 'playing without sound' <<<"$sound" || fail "replay: $sound"
echo "ok replay: paddle13.exe --replay ends with 0 and the Linux trace ($(wc -l <"$work/window.jsonl") lines)${sound:+; it said: ${sound#paddle13: }}"

# 4. A recording made in the window, Space into play and Esc to end, played
# headless on Linux to the window's trace; F12 on the way saves a screenshot
# in the user's Pictures folder as Windows names it.
profile=$(wine cmd /c echo %USERPROFILE% 2>/dev/null | tr -d '\r')
pictures=$(winepath -u "$profile\\Pictures" 2>/dev/null)
before=$(ls "$pictures"/paddle13-*.png 2>/dev/null || true)
wine "$windows/paddle13.exe" --no-end-screen --record "$work/game.keys" --trace "$work/recorded.jsonl" \
  >"$work/record.out" 2>"$work/record.err" &
pid=$!
window=
for _ in $(seq 300); do
  window=$(xdotool search --name '^Paddle13' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "record: no window appeared: $(grep -v '^ALSA' "$work/record.err" | head -5)"
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus "$window" >/dev/null 2>&1 || true
sleep 2
xdotool key --window "$window" space
sleep 1
xdotool keydown --window "$window" Right
sleep 0.5
xdotool keyup --window "$window" Right
sleep 0.5
xdotool key --window "$window" F12
sleep 1
xdotool key --window "$window" Escape
code=0
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  kill "$pid" 2>/dev/null || true
  fail "record: Esc did not end the game: $(cat "$work/game.keys" 2>/dev/null | tail -3)"
fi
wait "$pid" || code=$?
[ "$code" -eq 0 ] || fail "record: exit code $code: $(grep -v '^ALSA' "$work/record.err" | head -5)"
grep -q 'down Esc$' "$work/game.keys" || fail "record: no Esc in the recording: $(tail -3 "$work/game.keys")"
"$linux_headless" --keys "$work/game.keys" --trace "$work/replayed.jsonl" >/dev/null
cmp -s "$work/recorded.jsonl" "$work/replayed.jsonl" ||
  fail "record: the Linux player's trace of the recording differs from the window's"
echo "ok record: the window's recording plays headless on Linux to its trace ($(grep -vc '^#' "$work/game.keys") key lines)"
shot=$(comm -13 <(echo "$before") <(ls "$pictures"/paddle13-*.png 2>/dev/null || true) | head -1)
[ -n "$shot" ] || fail "screenshot: F12 saved none in $pictures: $(grep -v '^ALSA' "$work/record.err" | head -3)"
width=$(od -An --endian=big -tu4 -j16 -N4 "$shot" | tr -d ' ')
rm -f "$shot"
[ "$width" -ge 640 ] || fail "screenshot: $shot is $width pixels wide"
echo "ok screenshot: F12 saved a PNG $width pixels wide in Windows' Pictures folder ($profile\\Pictures)"

# 5. The picture tool rewrites a copy of the .exe, which then shows the new
# picture just as a Linux copy given the same picture does.
python3 - "$work/picture.bmp" <<'PY'
import struct, sys
width, height = 320, 200
palette = b"".join(struct.pack("<BBBB", (i * 7) % 256, (i * 3) % 256, i, 0) for i in range(256))
pixels = bytes(((x // 20) * 16 + y // 25) % 256 for y in range(height) for x in range(width))
offset = 14 + 40 + len(palette)
header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
open(sys.argv[1], "wb").write(header + info + palette + pixels)
PY
cp "$windows/paddle13-headless.exe" "$work/copy.exe"
wine "$windows/paddle13-picture.exe" "$work/copy.exe" "$work/picture.bmp" >"$work/picture.out" 2>"$work/picture.err" ||
  fail "picture: $(cat "$work/picture.err")"
cp "$linux_headless" "$work/linux-copy"
"$linux_picture" "$work/linux-copy" "$work/picture.bmp" >/dev/null
wine "$work/copy.exe" --keys "$source_dir/demo/demo.keys" --png 5000:"$work/copy.png" >/dev/null 2>&1 ||
  fail "picture: the rewritten copy does not play"
"$work/linux-copy" --keys "$source_dir/demo/demo.keys" --png 5000:"$work/linux-copy.png" >/dev/null
"$linux_headless" --keys "$source_dir/demo/demo.keys" --png 5000:"$work/original.png" >/dev/null
cmp -s "$work/copy.png" "$work/linux-copy.png" || fail "picture: the rewritten .exe shows another picture than Linux's copy"
! cmp -s "$work/copy.png" "$work/original.png" || fail "picture: the rewritten .exe still shows its old picture"
cmp -s "$windows/paddle13-headless.exe" "$work/copy.exe" && fail "picture: the copy was not rewritten"
echo "ok picture: paddle13-picture.exe rewrote a copy of paddle13-headless.exe, which shows the new picture"

# The file's attributes as Windows has them stay: a copy marked system and
# read-only is refused without --force, as a read-only file is on Linux,
# and rewritten with it, still marked so.
# cmd takes a path's slashes for switches: the copy is named from the work
# folder, which is the current one.
attributes() { wine cmd /c attrib "$1" 2>/dev/null | tr -d '\r' | cut -c1-12 | tr -d ' '; }
cp "$windows/paddle13-headless.exe" "$work/marked.exe"
# Wine's attrib takes one mark a call.
wine cmd /c attrib +s marked.exe >/dev/null 2>&1
wine cmd /c attrib +r marked.exe >/dev/null 2>&1
marks=$(attributes marked.exe)
[[ "$marks" == *S* && "$marks" == *R* ]] || fail "picture: attrib could not mark the copy: '$marks'"
code=0
wine "$windows/paddle13-picture.exe" "$work/marked.exe" "$work/picture.bmp" >/dev/null 2>"$work/marked.err" || code=$?
[ "$code" -eq 1 ] && grep -q 'read-only' "$work/marked.err" ||
  fail "picture: a read-only copy without --force: exit code $code: $(cat "$work/marked.err")"
wine "$windows/paddle13-picture.exe" --force "$work/marked.exe" "$work/picture.bmp" >/dev/null 2>"$work/marked.err" ||
  fail "picture: a read-only copy with --force: $(cat "$work/marked.err")"
cmp -s "$windows/paddle13-headless.exe" "$work/marked.exe" && fail "picture: the marked copy was not rewritten"
[ "$(attributes marked.exe)" = "$marks" ] ||
  fail "picture: the marks were '$marks' before the rewrite, '$(attributes marked.exe)' after"
wine cmd /c attrib -r marked.exe >/dev/null 2>&1
echo "ok picture: a copy marked $marks is refused without --force, rewritten with it and still marked $marks"
