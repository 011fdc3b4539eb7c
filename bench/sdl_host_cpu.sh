#!/usr/bin/env bash
# The window's cost beside its two yardsticks, side by side: paddle13 playing
# a key script (--replay, so that no synthetic key press loads its X server),
# DOSBox running a DOS program of the same screen work with its sound on as
# paddle13's is, and the bare SDL2 floor (changed rows at 70 Hz, an audio
# device open), each on an Xvfb of its own whose CPU is counted with it, all
# measured over the same six windows, the ratios taken window by window and
# their medians reported. Then paddle13 paused, and in a run of its own, played
# with key presses, its key-to-photon latency; the start-up and the host's
# share of the latency come from the replayed run's timing log.
#   bench/sdl_host_cpu.sh PADDLE13 SDL_FULL_PRESENT [seconds] [side]
# seconds: the six windows together (default 30); side: the side-by-side
# windows alone, for a further round of them (scripts/bench.sh interleaves
# three). With PADDLE13_BENCH_RESULTS naming a file, each goal's figure is
# added to it as a line of the summary (scripts/bench.sh).
set -euo pipefail

paddle13=$1
floor=$2
seconds=${3:-30}
side_only=$([ "${4:-}" = side ] && echo 1 || echo 0)
here=$(cd "$(dirname "$0")" && pwd)
windows=6
window_s=$(python3 -c "print(max(2.0, $seconds / $windows))")
warm_s=5
pause_s=$(( seconds / 3 > 5 ? seconds / 3 : 5 ))
# Arrow presses for key to photon: enough that its 99th percentile is not
# simply the slowest press or two.
presses=${PADDLE13_BENCH_PRESSES:-320}

export SDL_VIDEODRIVER=x11
export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE=/dev/null
work=$(mktemp -d)
cleanup() {  # whatever this script started and is still running
  local running
  running=$(jobs -pr)
  [ -z "$running" ] || kill $running 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

result() {  # what value op goal unit detail: one line of the summary
  [ -z "${PADDLE13_BENCH_RESULTS:-}" ] || printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$@" >>"$PADDLE13_BENCH_RESULTS"
}

declare -A display xpid
start_x() {  # NAME: an Xvfb of its own, its display in display[NAME]
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display.$1" >/dev/null 2>&1 &
  xpid[$1]=$!
  for _ in $(seq 100); do [ -s "$work/display.$1" ] && break; sleep 0.1; done
  display[$1]=:$(tr -d '\n' <"$work/display.$1")
}
threads() {  # per thread: name, ns on a CPU, voluntary context switches (its wake-ups)
  for t in /proc/$1/task/*; do
    echo "$(tr ' ' _ <"$t/comm") $(awk '{ print $1 }' "$t/schedstat") $(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t/status")"
  done
}
wait_window() {  # DISPLAY NAME-PATTERN: waits for the window, prints its id
  for _ in $(seq 100); do
    DISPLAY=$1 xdotool search --name "$2" 2>/dev/null | head -1 && return 0
    sleep 0.1
  done
  echo "no window $2 on $1" >&2
  return 1
}

# What the player plays: the credits left with Space, then the paddle swept
# either way in equal holds, which keeps it mid-field, well past the windows.
python3 - "$work/play.keys" $(( (warm_s + seconds + pause_s + 60) * 1000 )) <<'PY'
import sys
lines = ["# the benchmark's play", "1500 tap Space", "4000 down Right", "4600 up Right"]
t = 4900
while t < int(sys.argv[2]):
    lines += [f"{t} down Right", f"{t + 300} up Right", f"{t + 550} down Left", f"{t + 850} up Left"]
    t += 1100
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY

start_x paddle13
DISPLAY=${display[paddle13]} PADDLE13_TIMING_LOG="$work/timing.log" \
  "$paddle13" --no-end-screen --replay "$work/play.keys" >/dev/null 2>"$work/paddle13.err" &
pid=$!
win=$(wait_window "${display[paddle13]}" '^Paddle13$')

# DOSBox on the same screen work: a DOS program of our own that copies a
# whole mode 13h frame at every retrace, in a 960 x 720 window (Debian: dosbox nasm).
dos=""
if command -v dosbox >/dev/null && command -v nasm >/dev/null; then
  start_x dosbox
  mkdir -p "$work/dos"
  nasm -f bin -o "$work/dos/FULLCOPY.COM" "$here/dos_full_copy.asm"
  cat >"$work/dos/bench.conf" <<CONF
[sdl]
fullscreen=false
output=surface
[render]
frameskip=0
aspect=true
scaler=normal3x
[mixer]
nosound=false
[speaker]
pcspeaker=true
[autoexec]
mount c $work/dos
c:
FULLCOPY.COM
exit
CONF
  # DOSBox's SDL 1.2 writes a disk-audio buffer every 150 ms unless told;
  # SDL 2 waits a buffer's length, as a sound card would: 1024 samples at 44.1 kHz.
  DISPLAY=${display[dosbox]} SDL_DISKAUDIODELAY=23 dosbox -conf "$work/dos/bench.conf" -noconsole >"$work/dos/out" 2>&1 &
  dos=$!
fi

start_x floor
DISPLAY=${display[floor]} "$floor" $((warm_s + seconds + 5)) rows 2>"$work/floor.err" &
bare=$!

sleep "$warm_s"
procs=(paddle13="$pid" paddle13_x="${xpid[paddle13]}" floor="$bare" floor_x="${xpid[floor]}")
if [ -n "$dos" ]; then
  geometry=$(DISPLAY=${display[dosbox]} xdotool getwindowgeometry "$(wait_window "${display[dosbox]}" DOSBox)" |
             awk '/Geometry/ { print $2 }')
  procs+=(dosbox="$dos" dosbox_x="${xpid[dosbox]}")
fi
threads "$pid" >"$work/threads0"
t0=$(date +%s.%N)
python3 "$here/cpu_windows.py" "$windows" "$window_s" "${procs[@]}" >"$work/windows.json"
t1=$(date +%s.%N)
threads "$pid" >"$work/threads1"
[ -z "$dos" ] || { kill "$dos"; wait "$dos" 2>/dev/null || true; }
wait "$bare" || true

if [ "$side_only" = 1 ]; then
  DISPLAY=${display[paddle13]} xdotool windowfocus "$win" key Escape
  ( sleep 5; kill "$pid" 2>/dev/null ) &
  wait "$pid" || true
else
# Paused (Alt+Pause, which a replay still obeys): the machine's clock stands
# still and the audio device is closed.
DISPLAY=${display[paddle13]} xdotool windowfocus "$win" key alt+Pause
sleep 1
threads "$pid" >"$work/threads2"
python3 "$here/cpu_windows.py" 1 "$pause_s" paddle13="$pid" paddle13_x="${xpid[paddle13]}" >"$work/paused.json"
threads "$pid" >"$work/threads3"
DISPLAY=${display[paddle13]} xdotool key alt+Pause
sleep 0.5
DISPLAY=${display[paddle13]} xdotool key Escape
wait "$pid"

# Key to photon needs real key presses: a run of its own, not measured for CPU.
DISPLAY=${display[paddle13]} PADDLE13_TIMING_LOG="$work/latency.log" "$paddle13" --no-end-screen >/dev/null 2>>"$work/paddle13.err" &
pid=$!
win=$(wait_window "${display[paddle13]}" '^Paddle13$')
export DISPLAY=${display[paddle13]}
xdotool windowfocus "$win"
sleep 1.5
xdotool key space
sleep 4
xdotool keydown Right; sleep 0.6; xdotool keyup Right; sleep 0.3
# Short holds at an uneven pace, so that the presses fall at every phase of
# the tick and the retrace: about 4 a second. A few may land on the field's
# edge or be lost to xdotool; the report counts those it found.
for _ in $(seq $(( (presses + 1) / 2 + 10 ))); do
  xdotool keydown Right; sleep 0.12; xdotool keyup Right; sleep 0.1$((RANDOM % 10))
  xdotool keydown Left; sleep 0.12; xdotool keyup Left; sleep 0.1$((RANDOM % 10))
done
xdotool keydown Escape; sleep 0.2; xdotool keyup Escape
wait "$pid"
fi

python3 - "$work" "$t0" "$t1" "${geometry:-}" "$side_only" <<'PY' | tee "$work/report"
import json, os, statistics, sys
work, t0, t1, geometry, side_only = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), sys.argv[4], sys.argv[5] == "1"
results = os.environ.get("PADDLE13_BENCH_RESULTS")
def result(what, value, op, goal, unit, detail):
    if results:
        with open(results, "a") as f:
            f.write(f"{what}\t{value}\t{op}\t{goal}\t{unit}\t{detail}\n")
w = json.load(open(f"{work}/windows.json"))
n = len(w["seconds"])
def total(name):
    return [a + b for a, b in zip(w[name], w[name + "_x"])]
def med(values):
    return statistics.median(values)
def spread(values):
    return f"{min(values):.2f} to {max(values):.2f}"
ours = total("paddle13")
print(f"{n} windows of {w['seconds'][0]:.1f} s side by side, each program on its own Xvfb; medians, "
      f"percent of one core:")
print(f"  paddle13 --replay {med(w['paddle13']):.2f}%, its Xvfb {med(w['paddle13_x']):.2f}%, "
      f"together {med(ours):.2f}%")
floor = total("floor")
print(f"  the bare floor (sdl_full_present rows: changed rows at 70 Hz, a 512-sample audio device open) "
      f"{med(w['floor']):.2f}%, its Xvfb {med(w['floor_x']):.2f}%, together {med(floor):.2f}%")
vs_floor = [a / b for a, b in zip(ours, floor)]
print(f"  paddle13 with Xvfb over the floor with Xvfb: {med(vs_floor):.2f} "
      f"(windows {spread(vs_floor)}); goal <= 1.0")
result("window over the bare SDL2 floor", f"{med(vs_floor):.2f}", "<=", "1.0", "x",
       f"paddle13 + Xvfb {med(ours):.2f}% of a core, floor + Xvfb {med(floor):.2f}%; median of {n} windows")
if "dosbox" in w:
    dos = total("dosbox")
    vs_dos = [a / b for a, b in zip(ours, dos)]
    print(f"  DOSBox 0.74 on the same screen work ({geometry}, surface, normal3x with aspect, sound on) "
          f"{med(w['dosbox']):.2f}%, its Xvfb {med(w['dosbox_x']):.2f}%, together {med(dos):.2f}%")
    print(f"  paddle13 with Xvfb over DOSBox with Xvfb: {med(vs_dos):.2f} (windows {spread(vs_dos)}); goal <= 0.25")
    result("window over DOSBox", f"{med(vs_dos):.2f}", "<=", "0.25", "x",
           f"DOSBox + Xvfb {med(dos):.2f}% of a core; median of {n} windows")
else:
    print("  DOSBox comparison skipped: dosbox or nasm is missing (Debian: dosbox nasm)")
    result("window over DOSBox", "skipped", "<=", "0.25", "x", "dosbox or nasm missing")

def threads(name):
    out = {}
    for line in open(f"{work}/{name}"):
        comm, cpu, switches = line.split()
        out.setdefault(comm, [0, 0])
        out[comm][0] += int(cpu)
        out[comm][1] += int(switches)
    return out
def per_thread(a, b, seconds, cpu):
    before, after = threads(a), threads(b)
    for comm in sorted(after):
        before.setdefault(comm, [0, 0])  # started meanwhile
        share = f"{(after[comm][0] - before[comm][0]) / 1e9 / seconds * 100:.2f}%, " if cpu else ""
        print(f"    thread {comm}: {share}{(after[comm][1] - before[comm][1]) / seconds:.0f} wake-ups a second")
print(f"  paddle13's threads over the {t1 - t0:.1f} s (those alive at its end; one that came and went is not counted):")
per_thread("threads0", "threads1", t1 - t0, True)
PY
# The tones of the replayed game against their frames, from its timing log.
python3 "$here/tone_sync.py" "$work/timing.log" | sed 's/^/  /' | tee -a "$work/report"
python3 - "$work" "$t0" "$t1" "${geometry:-}" "$side_only" <<'PY' | tee -a "$work/report"
import json, os, statistics, sys
work, t0, t1, geometry, side_only = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), sys.argv[4], sys.argv[5] == "1"
results = os.environ.get("PADDLE13_BENCH_RESULTS")
def result(what, value, op, goal, unit, detail):
    if results:
        with open(results, "a") as f:
            f.write(f"{what}\t{value}\t{op}\t{goal}\t{unit}\t{detail}\n")
def threads(name):
    out = {}
    for line in open(f"{work}/{name}"):
        comm, cpu, switches = line.split()
        out.setdefault(comm, [0, 0])
        out[comm][0] += int(cpu)
        out[comm][1] += int(switches)
    return out
def per_thread(a, b, seconds, cpu):
    before, after = threads(a), threads(b)
    for comm in sorted(after):
        before.setdefault(comm, [0, 0])  # started meanwhile
        share = f"{(after[comm][0] - before[comm][0]) / 1e9 / seconds * 100:.2f}%, " if cpu else ""
        print(f"    thread {comm}: {share}{(after[comm][1] - before[comm][1]) / seconds:.0f} wake-ups a second")
if side_only:
    sys.exit(0)
p = json.load(open(f"{work}/paused.json"))
paused = p["paddle13"][0]
print(f"paused (Alt+Pause) for {p['seconds'][0]:.0f} s: paddle13 {paused:.2f}% of a core, "
      f"Xvfb {p['paddle13_x'][0]:.2f}%; goal <= 0.2%")
per_thread("threads2", "threads3", p["seconds"][0], False)
result("window paused", f"{paused:.2f}", "<=", "0.2", "%", "of a core, paddle13 alone")

def log(name):
    return [l.split() for l in open(f"{work}/{name}")]
lines = log("timing.log")
main_age = next(int(l[1]) for l in lines if l[0] == "main")
first = next(int(l[1]) for l in lines if l[0] == "first_frame")
window = next(int(l[1]) for l in lines if l[0] == "window")
print(f"start to first attract frame: {first / 1000:.1f} ms from main(), "
      f"{(first + main_age) / 1000:.1f} ms from exec (kernel start time, 10 ms grain); window at {window / 1000:.1f} ms")
host = sorted((int(l[1]) - int(l[2])) / 1000 for l in lines if l[0] == "frame")
host_p99 = host[int(len(host) * 0.99)]
print(f"frames presented: {len(host)}; scan-out to presented (the host's share): "
      f"p50 {host[len(host) // 2]:.2f} ms, p99 {host_p99:.2f} ms, max {host[-1]:.2f} ms; goal p99 <= 1 ms")
result("window: scan-out to presented, p99", f"{host_p99:.2f}", "<=", "1", "ms", "the host's share of key to photon")

# Key to photon: an arrow going down, to the first frame presented after it
# that redrew the paddle's rows (180-183).
frames = []
lines = log("latency.log")
for l in lines:
    if l[0] == "frame":
        rows = [(0, 199) if span == "full" else tuple(map(int, span.split("-"))) for span in l[3:]]
        frames.append((int(l[1]), rows))
latencies = []
for l in lines:
    if l[0] == "key" and l[3] == "down" and l[2] in ("79", "80"):
        t = int(l[1])
        shown = next((ft for ft, rows in frames if ft > t and any(a <= 183 and b >= 180 for a, b in rows)), None)
        if shown is not None:
            latencies.append((shown - t) / 1000)
latencies.sort()
def pct(q):
    return latencies[min(len(latencies) - 1, int(q / 100 * len(latencies)))]
# The bound the program's own loop sets: a press waits up to a tick for the
# paddle to move, the frame composed after it up to a VGA frame for the next
# retrace, and the frame before it is on its way to the screen meanwhile.
tick_ms, vga_frame_ms = 10.0, 1000 / 70.086
bound = tick_ms + 2 * vga_frame_ms
if latencies:
    print(f"key to photon over {len(latencies)} arrow presses (a run of its own, with xdotool): "
          f"min {latencies[0]:.1f} ms, p50 {pct(50):.1f}, p90 {pct(90):.1f}, p99 {pct(99):.1f}, "
          f"max {latencies[-1]:.1f} ms; goal p99 <= 39 ms; the program's own loop bounds it at "
          f"{bound:.1f} ms (a tick and two VGA frames), the host's share p99 {host_p99:.2f} ms of it")
    result("window: key to photon, p99", f"{pct(99):.1f}", "<=", "39", "ms",
           f"{len(latencies)} arrow presses; the program's own bound {bound:.1f} ms")
PY
