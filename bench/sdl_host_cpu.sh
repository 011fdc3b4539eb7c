#!/usr/bin/env bash
# The interactive host's cost and latency under Xvfb at the default 960 x 720:
# CPU of paddle13 and of the X server over a stretch of play (the ball moving,
# the paddle following the arrows) and paused, then DOSBox on the same screen
# work, then the same for the bare SDL2 program that re-presents its whole
# window 70 times a second; the key-to-photon
# latency and the time to the first attract frame from paddle13's timing log.
#   bench/sdl_host_cpu.sh PADDLE13 SDL_FULL_PRESENT [seconds] [modes...]
# modes: the sdl_full_present modes to measure (default: surface default renderer).
set -euo pipefail

paddle13=$1
full_present=$2
seconds=${3:-30}
shift $(( $# < 3 ? $# : 3 ))
modes=${*:-surface default renderer}

if [ -z "${PADDLE13_BENCH_INNER:-}" ]; then
  export PADDLE13_BENCH_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$paddle13" "$full_present" "$seconds" $modes
fi

export SDL_VIDEODRIVER=x11
export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE=/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ticks=$(getconf CLK_TCK)
xvfb=$(ps -eo pid=,args= | awk -v d="$DISPLAY" '$2 ~ /Xvfb$/ && $3 == d { print $1 }' | head -1)

cpu() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
threads() {  # per thread: name, CPU ticks, voluntary context switches (its wake-ups)
  for t in /proc/$1/task/*; do
    echo "$(cat "$t/comm") $(awk '{ print $14 + $15 }' "$t/stat") $(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t/status")"
  done
}
now() { date +%s.%N; }
share() {  # cpu ticks before, after, wall before, after -> percent of one core
  python3 -c "import sys; a,b,c,d = map(float, sys.argv[1:]); print(f'{(b - a) / $ticks / (d - c) * 100:.2f}')" "$@"
}

# paddle13: through the credits into play, then arrows for the measured stretch.
PADDLE13_TIMING_LOG="$work/timing.log" "$paddle13" >/dev/null 2>"$work/paddle13.err" &
pid=$!
for _ in $(seq 100); do xdotool search --name '^Paddle13$' >/dev/null 2>&1 && break; sleep 0.1; done
xdotool windowfocus "$(xdotool search --name '^Paddle13$' | head -1)"
sleep 1.5
xdotool key space
sleep 4
# Away from the left wall first, then equal holds either way keep it mid-field.
xdotool keydown Right; sleep 0.6; xdotool keyup Right; sleep 0.3
threads "$pid" >"$work/threads0"
p0=$(cpu "$pid"); x0=$(cpu "$xvfb"); t0=$(now)
end=$(python3 -c "import time; print(time.time() + $seconds)")
while python3 -c "import sys, time; sys.exit(time.time() >= $end)"; do
  xdotool keydown Right; sleep 0.3; xdotool keyup Right; sleep 0.25
  xdotool keydown Left; sleep 0.3; xdotool keyup Left; sleep 0.25
done
p1=$(cpu "$pid"); x1=$(cpu "$xvfb"); t1=$(now)
threads "$pid" >"$work/threads1"
# Paused (Alt+Pause): the machine's clock stands still, the audio device is closed.
pause_s=$(( seconds / 3 > 5 ? seconds / 3 : 5 ))
xdotool key alt+Pause
sleep 1
threads "$pid" >"$work/threads2"
q0=$(cpu "$pid"); y0=$(cpu "$xvfb"); u0=$(now)
sleep "$pause_s"
q1=$(cpu "$pid"); y1=$(cpu "$xvfb"); u1=$(now)
threads "$pid" >"$work/threads3"
xdotool key alt+Pause
sleep 0.5
xdotool keydown Escape; sleep 0.2; xdotool keyup Escape
wait "$pid"
echo "paddle13 over $(python3 -c "print(f'{$t1 - $t0:.1f}')") s of play: paddle13 $(share "$p0" "$p1" "$t0" "$t1")% of a core, Xvfb $(share "$x0" "$x1" "$t0" "$t1")%"
per_second() { python3 -c "import sys; a,b,c,d = map(float, sys.argv[1:]); print(f'{(b - a) / (d - c):.0f}')" "$@"; }
join -j1 <(sort "$work/threads0") <(sort "$work/threads1") | while read -r name a wa b wb; do
  echo "  thread $name: $(share "$a" "$b" "$t0" "$t1")%, $(per_second "$wa" "$wb" "$t0" "$t1") wake-ups a second"
done
echo "paused (Alt+Pause) for $pause_s s: paddle13 $(share "$q0" "$q1" "$u0" "$u1")% of a core, Xvfb $(share "$y0" "$y1" "$u0" "$u1")%; goal <= 0.2%"
join -j1 <(sort "$work/threads2") <(sort "$work/threads3") | while read -r name a wa b wb; do
  echo "  thread $name: $(per_second "$wa" "$wb" "$u0" "$u1") wake-ups a second"
done

# DOSBox on the same screen work, when it and nasm are installed (Debian:
# dosbox nasm): a DOS program of our own that copies a whole mode 13h frame
# at every retrace, in a 960 x 720 window.
here=$(cd "$(dirname "$0")" && pwd)
if command -v dosbox >/dev/null && command -v nasm >/dev/null; then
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
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c $work/dos
c:
FULLCOPY.COM
exit
CONF
  SDL_AUDIODRIVER=dummy dosbox -conf "$work/dos/bench.conf" -noconsole >"$work/dos/out" 2>&1 &
  dos=$!
  sleep 3
  geometry=$(xdotool getwindowgeometry "$(xdotool search --class dosbox | head -1)" | awk '/Geometry/ { print $2 }')
  d0=$(cpu "$dos"); z0=$(cpu "$xvfb"); v0=$(now)
  sleep "$seconds"
  d1=$(cpu "$dos"); z1=$(cpu "$xvfb"); v1=$(now)
  kill "$dos"; wait "$dos" 2>/dev/null || true
  dos_share=$(share "$d0" "$d1" "$v0" "$v1"); dos_x=$(share "$z0" "$z1" "$v0" "$v1")
  ours=$(python3 -c "print($(share "$p0" "$p1" "$t0" "$t1") + $(share "$x0" "$x1" "$t0" "$t1"))")
  echo "DOSBox 0.74 on the same screen work ($geometry, surface, normal3x with aspect): $dos_share% of a core, Xvfb $dos_x%;" \
       "paddle13 with Xvfb is $(python3 -c "print(f'{$ours / ($dos_share + $dos_x):.2f}')") of it; goal <= 0.25"
else
  echo "DOSBox comparison skipped: dosbox or nasm is missing (Debian: dosbox nasm)"
fi

for mode in $modes; do
  "$full_present" $((seconds + 2)) "$mode" &
  bare=$!
  sleep 1
  p0=$(cpu "$bare"); x0=$(cpu "$xvfb"); t0=$(now)
  sleep "$seconds"
  p1=$(cpu "$bare"); x1=$(cpu "$xvfb"); t1=$(now)
  wait "$bare"
  echo "sdl_full_present $mode: $(share "$p0" "$p1" "$t0" "$t1")% of a core, Xvfb $(share "$x0" "$x1" "$t0" "$t1")%"
done

python3 - "$work/timing.log" <<'EOF'
import sys
lines = [l.split() for l in open(sys.argv[1])]
main_age = next(int(l[1]) for l in lines if l[0] == "main")
first = next(int(l[1]) for l in lines if l[0] == "first_frame")
window = next(int(l[1]) for l in lines if l[0] == "window")
print(f"start to first attract frame: {first / 1000:.1f} ms from main(), "
      f"{(first + main_age) / 1000:.1f} ms from exec (kernel start time, 10 ms grain); window at {window / 1000:.1f} ms")
# Key-to-photon: an arrow going down, to the first frame presented after it
# that redrew the paddle's rows (180-183).
frames = []
host = []
for l in lines:
    if l[0] == "frame":
        host.append((int(l[1]) - int(l[2])) / 1000)
        rows = []
        for span in l[3:]:
            if span == "full":
                rows.append((0, 199))
            else:
                a, b = span.split("-")
                rows.append((int(a), int(b)))
        frames.append((int(l[1]), rows))
latencies = []
for l in lines:
    if l[0] == "key" and l[3] == "down" and l[2] in ("79", "80"):
        t = int(l[1])
        for ft, rows in frames:
            if ft > t and any(a <= 183 and b >= 180 for a, b in rows):
                latencies.append((ft - t) / 1000)
                break
latencies.sort()
def pct(p):
    return latencies[min(len(latencies) - 1, int(p / 100 * len(latencies)))]
if latencies:
    print(f"key to photon over {len(latencies)} arrow presses: min {latencies[0]:.1f} ms, "
          f"p50 {pct(50):.1f}, p90 {pct(90):.1f}, p99 {pct(99):.1f}, max {latencies[-1]:.1f} ms")
host.sort()
print(f"frames presented: {len(frames)}; scan-out to presented (the host's share): "
      f"p50 {host[len(host) // 2]:.2f} ms, p99 {host[int(len(host) * 0.99)]:.2f} ms, max {host[-1]:.2f} ms")
EOF
