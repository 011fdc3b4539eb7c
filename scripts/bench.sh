#!/usr/bin/env bash
# Every speed figure of the project in one run: builds the optimised preset,
# then measures a frame against the two-copy floor, the tick, the picture load,
# the virtual clock, the headless player against real time, the real clock's
# tick rate and spread, the tone length in the audio output, the
# window's CPU beside DOSBox and a bare SDL2 program, its latency and
# start-up under Xvfb, and the browser page's download size, start-up and CPU
# beside a bare page in headless Chromium, the side-by-side comparisons in
# three interleaved rounds; last a summary of every goal with its figure (the
# median of the rounds), their ratio and whether it is met.
#   scripts/bench.sh [seconds]   (seconds of real-clock, window and page measurement, default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}

./scripts/setup-debian.sh bench
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" >/dev/null
b=build/default
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Each part adds its goals' figures here, one tab-separated line each:
# what, figure, <= or >=, goal, unit, detail.
export PADDLE13_BENCH_RESULTS=$work/results.tsv
: >"$PADDLE13_BENCH_RESULTS"

gbench() {  # binary -> JSON of the mean of 5 repetitions
  "$1" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
       --benchmark_format=json 2>/dev/null
}

echo "== Frame, tick, picture, virtual clock (Google Benchmark, mean of 5)"
gbench "$b/bench/bench_play" >"$work/play.json"
gbench "$b/bench/bench_picture" >"$work/picture.json"
gbench "$b/bench/bench_machine" >"$work/machine.json"
python3 - "$work" <<'PY'
import json, os, sys
def means(name):
    data = json.load(open(f"{sys.argv[1]}/{name}.json"))
    return {b["run_name"]: b for b in data["benchmarks"] if b.get("aggregate_name") == "mean"}
def ns(b):
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
    return b["real_time"] * scale
play, picture, machine = means("play"), means("picture"), means("machine")
frame, floor = ns(play["BM_ComposedFrame"]), ns(play["BM_TwoBareCopies"])
print(f"composed and presented frame: {frame / 1000:.2f} us = {frame / floor:.2f} x two bare 64,000-byte copies ({floor / 1000:.2f} us); goal <= 1.5")
print(f"GameTick: {ns(play['BM_GameTick']):.1f} ns; goal < 50 ns")
for name, b in picture.items():
    print(f"{name.removeprefix('BM_')}: {ns(b) / 1000:.0f} us; goal (from the executable) < 1000 us")
print(f"one machine-second of 100 Hz ticks and 70 scan-outs on the virtual clock: {ns(machine['BM_VirtualMachineSecond']) / 1000:.1f} us")
with open(os.environ["PADDLE13_BENCH_RESULTS"], "a") as f:
    f.write(f"a composed and presented frame\t{frame / floor:.2f}\t<=\t1.5\tx two bare copies\t{frame / 1000:.2f} us\n")
    f.write(f"GameTick\t{ns(play['BM_GameTick']):.1f}\t<=\t50\tns\tmean of 5\n")
    f.write(f"the picture from the executable\t{ns(picture['BM_LoadPictureFromSelf']) / 1000:.0f}\t<=\t1000\tus\t"
            f"palette merge included, mean of 5\n")
PY

echo "== The headless player against real time (a scripted 10-minute game, median of 5 runs)"
python3 - "$b/host/headless/paddle13-headless" "$work/ten.jsonl" <<'PY'
import json, os, statistics, subprocess, sys, time
player, trace = sys.argv[1], sys.argv[2]
def wall(*extra):
    runs = []
    for _ in range(5):
        start = time.perf_counter()
        subprocess.run([player, "--keys", "demo/ten_minutes.keys", *extra], check=True, stdout=subprocess.DEVNULL)
        runs.append(time.perf_counter() - start)
    return statistics.median(runs)
traced = wall("--trace", trace)
machine_s = json.loads(open(trace).read().splitlines()[-1])["t"] / 1000
bare = wall()
print(f"{machine_s:.0f} machine seconds with the trace in {traced:.3f} s of wall time: "
      f"{machine_s / traced:,.0f} x real time; goal >= 3,000")
print(f"without any output: {bare:.3f} s, {machine_s / bare:,.0f} x real time")
with open(os.environ["PADDLE13_BENCH_RESULTS"], "a") as f:
    f.write(f"headless with --trace\t{machine_s / traced:.0f}\t>=\t3000\tx real time\t"
            f"{traced:.3f} s for {machine_s:.0f} s of play, median of 5 runs\n")
PY

echo "== The real clock: an idle machine with IRQ 0 at 100 Hz for ${seconds} s"
"$b/bench/idle_real_clock" "$seconds"

echo "== The tone in the audio output (headless WAV, the renderer SDL's callback uses)"
"$b/host/headless/paddle13-headless" --keys demo/demo.keys --until 8000 --wav "$work/tones.wav" >/dev/null
python3 bench/measure_tones.py "$work/tones.wav" | head -3 | sed 's/^/tone at /'
echo "   goal: 10 ms within 0.1 ms"

# The side-by-side comparisons, each against programs that share the
# machine's load with it, in three rounds interleaved (the window's, then the
# page's, three times over), so that a busy minute falls on one round of each
# rather than decides a goal; the summary takes each one's median and spread.
for round in 1 2 3; do
  part=$([ "$round" = 1 ] || echo side)
  echo "== Round $round of 3: the window under Xvfb at 960 x 720, beside DOSBox and a bare SDL2 program"
  if command -v Xvfb >/dev/null && [ -x "$b/host/sdl/paddle13" ]; then
    bench/sdl_host_cpu.sh "$b/host/sdl/paddle13" "$b/bench/sdl_full_present" "$seconds" $part
  else
    echo "skipped: Xvfb or the window host is missing"
  fi
  echo "== Round $round of 3: the browser page in headless Chromium (served from 127.0.0.1, 960 x 720, $seconds s of play)"
  bench/web_page.sh "$seconds" $part
done

echo "== Summary: every goal of this run"
python3 - "$PADDLE13_BENCH_RESULTS" <<'PY'
import statistics, sys
# A goal measured in several rounds keeps them all: its figure is their
# median, and the spread from the lowest to the highest says whether the
# machine's noise could have decided it.
rows = {}
for line in open(sys.argv[1]):
    if line.strip():
        what, value, op, goal, unit, detail = line.rstrip("\n").split("\t")
        rows.setdefault(what, []).append((value, op, goal, unit, detail))
# Goals a part may have skipped, having said why above.
expected = [("window over the bare SDL2 floor", "<=", "1.0", "x"), ("window over DOSBox", "<=", "0.25", "x"),
            ("page: first visit, gzip -9", "<=", "100000", "bytes"), ("page: navigation to the first frame", "<=", "100", "ms"),
            ("page over a bare requestAnimationFrame page", "<=", "1.0", "x")]
for what, op, goal, unit in expected:
    rows.setdefault(what, [("skipped", op, goal, unit, "not measured, see above")])
table = [("what", "goal", "figure", "ratio", "met")]
for what, runs in rows.items():
    op, goal, unit = runs[0][1], runs[0][2], runs[0][3]
    measured = [r for r in runs if r[0] != "skipped"]
    if not measured:
        table.append((what, f"{op} {goal} {unit}", f"skipped: {runs[0][4]}", "", "?"))
        continue
    values = [float(r[0]) for r in measured]
    meets = (lambda v: v <= float(goal)) if op == "<=" else (lambda v: v >= float(goal))
    figure = statistics.median(values)
    places = len(measured[0][0].partition(".")[2])
    shown = lambda v: f"{v:.{places}f}"
    text = shown(figure)
    if len(values) == 1:
        detail = measured[0][4]
    else:
        detail = (f"median of {len(values)} rounds, spread {shown(min(values))} to {shown(max(values))}; "
                  f"round 1: {measured[0][4]}")
    met = ("at the edge" if meets(min(values)) != meets(max(values))
           else "yes" if meets(figure) else "NO")
    ratio = figure / float(goal) if float(goal) else figure
    table.append((what, f"{op} {goal} {unit}", f"{text} {unit} ({detail})", f"{ratio:.2f}", met))
widths = [max(len(r[i]) for r in table) for i in range(5)]
for n, r in enumerate(table):
    print("| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |")
    if n == 0:
        print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
print("ratio: the median figure over its goal; a goal of at most is met at 1 or less, one of at least at 1 or more;")
print("at the edge: the rounds fall on both sides of the goal, so the machine's noise decides it")
PY
