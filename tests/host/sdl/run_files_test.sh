#!/usr/bin/env bash
# What paddle13 does with the files it is given. Without a display: one file
# named by two options (by name, link or inode), a --cwd or --self that is
# not what it must be, an output it cannot create or write, a bad option and
# no display at all each refuse the start, and none harms a file. Under X: a
# killed game leaves what was played; a recording on a disk that fills ends
# at its last whole line, says so at once (stderr and a note over the
# picture) and exits 2; a trace to a pipe its reader closed exits 4; a
# second game naming a recording that a game plays is refused with exit 2
# and harms neither; F12 on a disk that fills leaves no picture cut short
# and says why; an audio file that takes no more cannot keep Esc from
# ending the game within a few seconds; an X error in play ends it the
# orderly way.
#   run_files_test.sh PADDLE13 PADDLE13_HEADLESS WORK_DIR
# Exit 77 (skipped) when the X tools are missing.
. "$(dirname "$0")/lib.sh"

paddle13=$1
headless=$2
work=$3
need_tools "the SDL files test"

# Every file under the folder with its digest, and paddle13's own.
digests() { (cd "$work/files" && find . -type f -o -type l | sort | xargs sha256sum; sha256sum "$paddle13"); }

if outer_run; then
  mkdir -p "$work/files/folder"
  cd "$work/files"
  printf '# an earlier game\n100 tap Space\n900 tap Esc\n' >g.keys
  printf '{"ev":"exit"}\n' >t.jsonl
  printf '100 tap Spacebar\n' >bad.keys
  cp "$paddle13" c
  ln -s g.keys link.keys
  ln g.keys hard.keys
  before=$(digests)
  # expected exit code | what stderr's first line holds | the arguments ("@" is this folder)
  while IFS='|' read -r want says args; do
    [ -z "$want" ] && continue
    args=${args//PADDLE13/$paddle13}
    read -r -a argv <<<"${args//@/$work/files}"
    says=${says//@/$work/files}
    code=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$paddle13" "${argv[@]}" >"$work/out" 2>"$work/err" || code=$?
    first=$(head -1 "$work/err")
    [ "$code" -eq "$want" ] && [[ "$first" == *"$says"* ]] && [ ! -s "$work/out" ] ||
      fail "paddle13 $args: exit code $code, expected $want; stderr: $(head -c 400 "$work/err")"
    [ "$(digests)" = "$before" ] || fail "paddle13 $args: the files changed: $(diff <(echo "$before") <(digests) || true)"
    echo "ok $args: exit code $code, '$first'"
  done <<'CASES'
2|--record and --trace name the same file|--record @/g.keys --trace @/g.keys
2|--record and --trace name the same file|--record @/new.keys --trace @/folder/../new.keys
2|--self and --record name the same file|--self @/c --record @/c
2|--self and --trace name the same file|--self @/c --trace @/./c
2|--replay and --trace name the same file|--replay @/g.keys --trace @/g.keys
2|--replay and --trace name the same file|--replay @/g.keys --trace @/link.keys
2|--replay and --trace name the same file|--replay @/hard.keys --trace @/g.keys
2|the game's own executable and --record name the same file|--trace @/t.jsonl --record PADDLE13
2|--cwd: '@/missing': No such file or directory|--record @/g.keys --cwd @/missing
2|--cwd: '@/g.keys' is not a directory|--record @/g.keys --cwd @/g.keys
2|--self: '@/missing': No such file or directory|--record @/g.keys --self @/missing
2|--self: '@/folder' is not a regular file|--record @/g.keys --self @/folder
2|--trace: '/nonexistent/t': cannot create it in '/nonexistent'|--record @/g.keys --trace /nonexistent/t
2|--record: '@/folder' is a directory|--record @/folder --trace @/t.jsonl
2|--record: '@/missing/g.keys': cannot create it in '@/missing'|--record @/missing/g.keys --trace @/t.jsonl
2|/dev/full: cannot write it: No space left on device|--trace @/t.jsonl --record /dev/full
2|@/bad.keys:1: unknown key 'Spacebar'|--trace @/t.jsonl --replay @/bad.keys
2|paddle13: --scale|--record @/g.keys --trace @/t.jsonl --scale 0
1|cannot open a display|--record @/g.keys --trace @/t.jsonl
CASES
  exec_under_xvfb "$@"
fi

use_xvfb
export SDL_DISKAUDIOFILE=/dev/null
cd "$work"

# 1. A game killed outright leaves under the recording's name what was
# played, each key written as it was played.
printf '# an earlier game\n' >killed.keys
start killed --nosound --record "$work/killed.keys"
into_play killed
xdotool key Right Right Left
wait_for 20 grep -q ' up GreyLeft$' "$work/killed.keys" || fail "killed: the keys played are not in the file: $(cat "$work/killed.keys")"
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
[ -z "$(find "$work" -name 'killed.keys?*')" ] || fail "killed: a temporary is left: $(find "$work" -name 'killed.keys?*')"
code=0
"$headless" --keys "$work/killed.keys" --until 1000 >/dev/null 2>"$work/killed.headless" || code=$?
[ "$code" -eq 0 ] || fail "killed: paddle13-headless refuses the recording: $(cat "$work/killed.headless")"
echo "ok killed: $(grep -vc '^#' "$work/killed.keys") lines played are under the recording's name"

# 2. A recording on a disk that fills in play (a file size limit of 1 KiB
# stands for it): it ends at its last whole line, stderr and a note over the
# picture say so at once, the game goes on, and the exit code is 2.
printf '#!/bin/sh\nulimit -f 1\nexec "%s" "$@"\n' "$paddle13" >"$work/limited.sh"
paddle13=$work/limited.sh
chmod +x "$work/limited.sh"
start full --nosound --record "$work/full.keys"
into_play full
xdotool key --delay 40 --repeat 60 Left
wait_for 50 grep -q 'full.keys: cannot write it: File too large; the recording stops at' "$work/full.err" ||
  fail "full: nothing said while the game goes on: $(cat "$work/full.err")"
kill -0 "$pid" || fail "full: the game ended"
# The note's first line: picture rows 9 to 17.
note_shown() { shot full-note && checks overlay "$work/full-note.rgb" $screen_w $screen_h 9 17 yes; }
wait_for 20 note_shown ||
  fail "full: no note over the picture: $(checks overlay "$work/full-note.rgb" $screen_w $screen_h 9 17 yes 2>&1)"
xdotool key Escape
finish full 2 program 0
[ "$(tail -c 1 "$work/full.keys" | od -An -c | tr -d ' ')" = '\n' ] || fail "full: the file ends inside a line: $(tail -c 40 "$work/full.keys")"
[ "$(grep -c 'full.keys: cannot write it' "$work/full.err")" -eq 1 ] || fail "full: stderr says it more than once: $(cat "$work/full.err")"
code=0
"$headless" --keys "$work/full.keys" --until 1000 >/dev/null 2>"$work/full.headless" || code=$?
[ "$code" -eq 0 ] || fail "full: paddle13-headless refuses what was recorded: $(cat "$work/full.headless")"
echo "ok full: $(wc -c <"$work/full.keys") bytes in whole lines, '$(cat "$work/full.err")', exit code 2"
paddle13=$1

# 3. The trace to a pipe whose reader took its 100 bytes and went: the game
# plays on, and its end says so in one line with exit code 4. The pipe holds
# 4 KiB, so that what the game writes surely outlasts the reader.
rm -f "$work/pipe"
mkfifo "$work/pipe"
python3 - "$work/pipe" "$work/pipe.head" <<'PY' &
import fcntl, sys
F_SETPIPE_SZ = 1031
with open(sys.argv[1], "rb", buffering=0) as pipe:
    fcntl.fcntl(pipe, F_SETPIPE_SZ, 4096)
    data = b""
    while len(data) < 100:
        got = pipe.read(100 - len(data))
        if not got:
            break
        data += got
open(sys.argv[2], "wb").write(data)
PY
reader=$!
stdout_to=$work/pipe start pipe --nosound --trace /dev/stdout
into_play pipe
xdotool key Escape
finish pipe 4 program 0
wait "$reader"
[ "$(cat "$work/pipe.err")" = "paddle13: /dev/stdout: cannot write it: Broken pipe" ] || fail "pipe: stderr says $(cat "$work/pipe.err")"
[ "$(wc -c <"$work/pipe.head")" -eq 100 ] || fail "pipe: the reader got $(wc -c <"$work/pipe.head") bytes"
echo "ok pipe: '$(cat "$work/pipe.err")', exit code 4"

# 4. A second game naming the file a game records to, by its name or a link,
# is refused with exit code 2 before it writes anything (it needs no display
# to be refused), and the first records on under that name.
printf '# an earlier game\n100 tap Space\n' >held.keys
ln -sf held.keys "$work/held.link"
start held --nosound --record "$work/held.keys"
for name in "$work/held.keys" "$work/held.link"; do
  entries=$(ls "$work" | sort)
  code=0
  env -u DISPLAY "$paddle13" --nosound --record "$name" >"$work/second.out" 2>"$work/second.err" || code=$?
  [ "$code" -eq 2 ] || fail "held: the second game's exit code is $code: $(cat "$work/second.err")"
  grep -q "^paddle13: $name: another run is recording to it\$" "$work/second.err" ||
    fail "held: the second game says $(cat "$work/second.err")"
  [ "$(ls "$work" | grep -v '^second\.' | sort)" = "$(echo "$entries" | grep -v '^second\.')" ] ||
    fail "held: the second game left $(diff <(echo "$entries") <(ls "$work" | sort) || true)"
done
into_play held
xdotool key Right Left
wait_for 20 grep -q ' up GreyLeft$' "$work/held.keys" || fail "held: the first game's keys are not in the file: $(cat "$work/held.keys")"
xdotool key Escape
finish held 0 program 0
grep -q '^# paddle13 --record' "$work/held.keys" || fail "held: the file is not the first game's: $(head -2 "$work/held.keys")"
echo "ok held: the second game refused with exit code 2, '$(cat "$work/second.err")'; the first recorded on"

# 5. F12 on a disk that fills (a file size limit of 16 KiB stands for it):
# each press says why on stderr, leaves neither a picture cut short nor a
# temporary, and the game goes on.
printf '#!/bin/sh\nulimit -f 16\nexec "%s" "$@"\n' "$paddle13" >"$work/limited16.sh"
chmod +x "$work/limited16.sh"
paddle13=$work/limited16.sh
mkdir -p "$work/shots-home/Pictures"
HOME="$work/shots-home" XDG_CONFIG_HOME="$work/shots-home/.config" start shots --nosound
into_play shots
xdotool key F12
sleep 0.5
xdotool key F12
said_twice() { [ "$(grep -c '^paddle13: the screenshot is not saved: .*\.png: cannot write it: File too large$' "$work/shots.err")" -eq 2 ]; }
wait_for 50 said_twice || fail "shots: stderr says $(cat "$work/shots.err")"
[ -z "$(ls -A "$work/shots-home/Pictures")" ] || fail "shots: left $(ls -l "$work/shots-home/Pictures")"
kill -0 "$pid" || fail "shots: the game ended"
xdotool key Escape
finish shots 0 program 0
paddle13=$1
echo "ok shots: two presses said '$(head -1 "$work/shots.err")', no file left"

# 6. The disk driver's audio file stops taking sound (its reader stops, its
# pipe shrunk to 4 KiB so that a tone or two fill it): SDL's audio thread
# then waits in a write for ever, and with it any close of the device. Each
# way out still ends the game, its outputs whole, within the close's second
# (and the orderly end's): Esc, the window closed, SIGTERM.
for way in esc close term; do
  start "stall-$way" --record "$work/stall-$way.keys"
  python3 - "$work/stall-$way.fifo" <<'PY'
import fcntl, os, sys
fd = os.open(sys.argv[1], os.O_WRONLY | os.O_NONBLOCK)
fcntl.fcntl(fd, 1031, 4096)  # F_SETPIPE_SZ
os.close(fd)
PY
  # The collector is a subshell running python: the reader is its child.
  reader=$(pgrep -P "$collector" | head -1)
  kill -STOP "$reader"
  into_play "stall-$way"
  sleep 3
  case $way in
    esc) xdotool key Escape; want="0 program 0" ;;
    close) checks close "$window"; want="0 host 0" ;;
    term) kill -TERM "$pid"; want="143 host 143" ;;
  esac
  ended=$SECONDS
  wait_for 40 sh -c "! kill -0 $pid" ||
    { kill -CONT "$reader"; fail "stall-$way: the game has not ended 8 s after it was asked: $(cat "$work/stall-$way.err")"; }
  kill -CONT "$reader"
  # shellcheck disable=SC2086
  finish "stall-$way" $want
  grep -q ' down GreyRight$\| down Space$' "$work/stall-$way.keys" ||
    fail "stall-$way: the recording is not whole: $(tail -2 "$work/stall-$way.keys")"
  echo "ok stall-$way: ended $((SECONDS - ended)) s after it was asked; $(grep '^paddle13' "$work/stall-$way.err" || true)"
done

# 7. The game's window destroyed in play by another client: each request of
# the game's on it is then an X error, which Xlib's own handler would end
# the process on. The first is said in one line, and the game ends the
# orderly way, its recording and trace whole, with exit code 1.
start xerror --nosound --record "$work/xerror.keys" --trace "$work/xerror.jsonl"
into_play xerror
xdotool key Right
checks destroy "$window"
wait_for 50 sh -c "! kill -0 $pid" || fail "xerror: the game has not ended 10 s after its window went: $(cat "$work/xerror.err")"
finish xerror 1 host
[ "$(grep -c '^paddle13: ' "$work/xerror.err")" -eq 1 ] && grep -q '^paddle13: X error: Bad.*; ending the game$' "$work/xerror.err" ||
  fail "xerror: stderr says $(cat "$work/xerror.err")"
tail -1 "$work/xerror.jsonl" | grep -q '"ev":"exit"' || fail "xerror: the trace ends $(tail -c 200 "$work/xerror.jsonl")"
grep -q ' up GreyRight$' "$work/xerror.keys" || fail "xerror: the recording lacks the keys played: $(cat "$work/xerror.keys")"
[ -z "$(find "$work" -name 'xerror.*.paddle13-*')" ] || fail "xerror: a temporary is left: $(find "$work" -name 'xerror.*.paddle13-*')"
echo "ok xerror: '$(grep '^paddle13: ' "$work/xerror.err")', exit code 1, the trace and the recording whole"

echo "all SDL files checks passed"
