#!/usr/bin/env bash
# The end screen and the hall of fame in the window: three short games, each
# ending on its end screen with its numbers, all three kept and played by
# paddle13-headless to the scores kept; after a restart the hall lists them,
# the best game (the demo's, kept before) replays at 4x to its end with its
# kept score confirmed, and a replay is left early. A foreign file and a
# damaged entry in the folder are each one line and stay as they are; a
# folder that cannot be written is said once over the picture and the game
# plays on.
#   run_fame_test.sh PADDLE13 PADDLE13_HEADLESS SOURCE_DIR WORK_DIR
# Exit 77 (skipped) when the X tools are missing.
. "$(dirname "$0")/lib.sh"

paddle13=$1
headless=$2
source_dir=$3
work=$4
need_tools "the SDL hall of fame test" "xvfb xdotool imagemagick python3" Xvfb xdotool import convert python3

if outer_run; then
  exec_under_xvfb "$@"
fi

use_xvfb
export end_screen=1
folder=$XDG_DATA_HOME/paddle13
mkdir -p "$folder"

# The overlay's rows in the picture: the end screen and the list about the
# middle, a note's first line at the top, the replay's sign at the foot.
centre_rows="60 140"
note_rows="9 17"
sign_rows="183 191"
overlay() {
  local name=$1
  shift
  shown() { shot "$name" && checks overlay "$work/$name.rgb" "$screen_w" "$screen_h" "$@"; }
  wait_for 15 shown "$@" || fail "$name: $(shown "$@" 2>&1 | tail -1) (see $work/$name.png)"
}
# The end screen is a window of its own, which takes keys once it has stood
# half a second.
on_end_screen() {
  window=$(xdotool search --onlyvisible --name '^Paddle13$' | head -1)
  sleep 0.6
}
# A new run of the program opens a new window, once the last one has gone.
refocus() {
  local old=$window
  another() { [ -n "$(xdotool search --onlyvisible --name '^Paddle13$' | grep -vx "$old")" ]; }
  wait_for 50 another || fail "no new window after $1"
  window=$(xdotool search --onlyvisible --name '^Paddle13$' | grep -vx "$old" | head -1)
  focused() { xdotool windowfocus "$window" && [ "$(xdotool getwindowfocus)" = "$window" ]; }
  wait_for 20 focused || fail "the window after $1 takes no focus"
  sleep 0.2
}
has_lines() { [ "$(grep -c "$2" "$work/$1.out")" -ge "$3" ]; }
wait_lines() { wait_for 50 has_lines "$@" || fail "$1: no line '$2' on stdout: $(cat "$work/$1.out")"; }

# The demo's game, kept with the best score paddle13-headless gives it; a
# foreign file and an entry whose keys were edited after it was kept.
"$headless" --keys "$source_dir/demo/demo.keys" --trace "$work/demo.jsonl"
demo_best=$(python3 -c 'import json,sys; print([json.loads(l) for l in open(sys.argv[1]) if "BestScore" in l][-1]["BestScore"])' "$work/demo.jsonl")
[ "$demo_best" -gt 0 ] || fail "the demo scores nothing"
kept_text() {
  python3 - "$@" <<'PY'
import sys
keys = open(sys.argv[1], "rb").read()
value = 0xCBF29CE484222325
for byte in keys:
    value = ((value ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
head = b"# paddle13 kept game: play it with paddle13-headless --keys FILE or paddle13 --replay FILE\n"
for word, text in (("best", sys.argv[2]), ("end", "0"), ("length_ms", "24953"), ("date", "2027-01-01T12:00:00Z"),
                   ("build", "test"), ("number", sys.argv[3])):
    head += f"# {word} {text}\n".encode()
sys.stdout.buffer.write(head + b"# keys %016x\n" % value + keys)
PY
}
kept_text "$source_dir/demo/demo.keys" "$demo_best" 1 >"$folder/game-00000001.keys"
echo "my notes" >"$folder/notes.txt"
kept_text "$source_dir/demo/demo.keys" 9999 2 | sed 's/tap Space/tap Enter/' >"$folder/game-00000002.keys"
cp "$folder/notes.txt" "$folder/game-00000002.keys" "$work/"

# 1. Three short games, each one's end screen with its numbers, and Enter
# playing again; Esc on the last quits.
start games
for game in 1 2 3; do
  [ "$game" -eq 1 ] || refocus "game $((game - 1))"
  into_play "games-$game"
  xdotool keydown Right
  sleep 0.$((game * 2))
  xdotool keyup Right
  sleep 0.5
  xdotool key Escape
  wait_lines games "^Game over: " "$game"
  overlay "games-end-$game" $centre_rows yes
  on_end_screen
  [ "$game" -eq 3 ] || xdotool key Return
done
xdotool key Escape
finish games 0 program
[ "$(grep -c '^Game over: best [0-9]*, [0-9]* at the end, 0:[01][0-9] played, place [1-4] of [2-4], kept in ' "$work/games.out")" -eq 3 ] ||
  fail "games: the end screens' numbers: $(cat "$work/games.out")"
[ "$(grep -c 'notes.txt: not a kept game; skipped' "$work/games.err")" -eq 1 ] &&
  [ "$(grep -c 'game-00000002.keys: damaged, its keys are not those it was kept with; skipped' "$work/games.err")" -eq 1 ] ||
  fail "games: the foreign file and the damaged entry are not one line each: $(cat "$work/games.err")"
cmp -s "$folder/notes.txt" "$work/notes.txt" && cmp -s "$folder/game-00000002.keys" "$work/game-00000002.keys" ||
  fail "games: the foreign file or the damaged entry changed"
echo "ok games: three end screens, $(grep -c 'skipped' "$work/games.err") entries skipped, one line each"

# 2. Each kept game played by paddle13-headless ends with the best and end
# scores the hall of fame keeps.
kept=$(sed -n 's/.*, kept in //p' "$work/games.out")
[ "$(echo "$kept" | wc -l)" -eq 3 ] || fail "kept: not three games: $kept"
for file in $kept; do
  "$headless" --keys "$file" --trace "$work/kept.jsonl" 2>"$work/kept.err" || fail "kept: $file: $(cat "$work/kept.err")"
  python3 - "$file" "$work/kept.jsonl" <<'PY' || fail "kept: $file does not replay to its scores"
import json, sys
head = dict(line[2:].split(" ", 1) for line in open(sys.argv[1]) if line.startswith("# ") and " " in line[2:])
last = [json.loads(l) for l in open(sys.argv[2]) if '"BestScore"' in l][-1]
if (last["BestScore"], last["Score"]) != (int(head["best"]), int(head["end"])):
    sys.exit(f"kept best {head['best']} end {head['end']}, replayed {last['BestScore']} {last['Score']}")
PY
done
echo "ok kept: paddle13-headless plays the three kept games to their kept scores"

# 3. After a restart: the hall lists the four, the demo's first, and shows
# them over the credits too; its replay
# at 4x plays to its end with the kept score confirmed; a replay left early.
"$paddle13" --hall-of-fame >"$work/list.out" 2>"$work/list.err"
[ "$(grep -c '^[0-9]*\. best ' "$work/list.out")" -eq 4 ] && head -1 "$work/list.out" | grep -q "^1\. best $demo_best, .*game-00000001.keys$" ||
  fail "--hall-of-fame: $(cat "$work/list.out")"
start replays
# The list over the credits, the game standing still under it, and gone with Esc.
sleep 1.5
xdotool key h
overlay replays-credits-list $centre_rows yes
xdotool key Escape
overlay replays-credits $centre_rows no
into_play replays
xdotool key Escape
wait_lines replays "^Game over: " 1
on_end_screen
place=$(sed -n 's/.*, place \([0-9]*\) of .*/\1/p' "$work/replays.out")
xdotool key h
overlay replays-list $centre_rows yes
for _ in $(seq $((place - 1))); do xdotool key Up; done
start_s=$(date +%s.%N)
xdotool key Return
refocus "the list"
overlay replays-sign $sign_rows yes
xdotool key 4
wait_lines replays "^Replay of " 1
took=$(python3 -c "import sys; print(round(float(sys.argv[2]) - float(sys.argv[1]), 1))" "$start_s" "$(date +%s.%N)")
grep -q "^Replay of $folder/game-00000001.keys: Score confirmed: best $demo_best$" "$work/replays.out" ||
  fail "replays: $(cat "$work/replays.out")"
# The demo's 25 s of machine time at 4x, with room for a loaded machine; at
# 1x it could not end this soon.
python3 -c "import sys; sys.exit(float(sys.argv[1]) >= 20)" "$took" || fail "replays: the replay at 4x took ${took} s"
overlay replays-check $note_rows yes
on_end_screen
xdotool key Return
refocus "the list"
sleep 1.5
xdotool key Escape
wait_lines replays "^Replay of .*: left before its end$" 1
overlay replays-back $centre_rows yes
on_end_screen
xdotool key Escape
sleep 0.3
xdotool key Escape
finish replays 0 host
echo "ok replays: the demo at 4x in ${took} s, confirmed; a replay left early back on the list"

# 4. A link the page shared, saved in a file, replays in the window; F plays
# it to its end at once.
python3 - "$source_dir/demo/demo.keys" >"$work/shared.link" <<'PY'
import base64, sys, zlib
squeeze = zlib.compressobj(9, zlib.DEFLATED, -15)
data = squeeze.compress(open(sys.argv[1], "rb").read()) + squeeze.flush()
print("https://example.org/paddle13/#keys=" + base64.urlsafe_b64encode(data).decode().rstrip("="))
PY
start link --replay "$work/shared.link"
xdotool key f
finish link 0 program
echo "ok link: the shared link's game replayed to its end"

# 5. A folder that cannot be made: said once over the picture and on
# stderr; the game plays, and its end screen shows, until a signal.
echo "in the way" >"$work/blocked"
XDG_DATA_HOME=$work/blocked start blocked
into_play blocked
xdotool key Escape
wait_lines blocked "^Game over: .*, not kept$" 1
overlay blocked-note $note_rows yes
overlay blocked-end $centre_rows yes
# A signal on the end screen ends the program as one in play would.
kill -TERM "$pid"
finish blocked 143 program 0
[ "$(grep -c 'cannot make it' "$work/blocked.err")" -eq 1 ] || fail "blocked: stderr: $(cat "$work/blocked.err")"
echo "ok blocked: '$(grep 'cannot make it' "$work/blocked.err")', the game played"
