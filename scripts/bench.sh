#!/usr/bin/env bash
# Every speed figure of the project in one run: builds the optimised preset,
# then measures a frame against the two-copy floor, the tick, the picture load,
# the virtual clock, the headless player against real time, the real clock's
# tick rate and spread, the tone length in the audio output, the
# interactive host's CPU share, latency and start-up under Xvfb, and the
# browser page's download size, start-up and CPU in headless Chromium.
#   scripts/bench.sh [seconds]   (seconds of real-clock and Xvfb measurement, default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}

./scripts/setup-debian.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" >/dev/null
b=build/default
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

gbench() {  # binary -> JSON of the mean of 5 repetitions
  "$1" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
       --benchmark_format=json 2>/dev/null
}

echo "== Frame, tick, picture, virtual clock (Google Benchmark, mean of 5)"
gbench "$b/bench/bench_play" >"$work/play.json"
gbench "$b/bench/bench_picture" >"$work/picture.json"
gbench "$b/bench/bench_machine" >"$work/machine.json"
python3 - "$work" <<'PY'
import json, sys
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
PY

echo "== The headless player against real time (a scripted 10-minute game, no pictures)"
start=$(date +%s.%N)
"$b/host/headless/paddle13-headless" --keys demo/ten_minutes.keys --trace "$work/ten.jsonl" >/dev/null
end=$(date +%s.%N)
python3 - "$work/ten.jsonl" "$start" "$end" <<'PY'
import json, sys
last = json.loads(open(sys.argv[1]).read().splitlines()[-1])
machine_s = last["t"] / 1000
wall = float(sys.argv[3]) - float(sys.argv[2])
print(f"{machine_s:.0f} machine seconds (with the trace) in {wall:.2f} s of wall time: {machine_s / wall:.0f} x real time; goal >= 1000")
PY
start=$(date +%s.%N)
"$b/host/headless/paddle13-headless" --keys demo/ten_minutes.keys >/dev/null
end=$(date +%s.%N)
python3 -c "import sys; w = float(sys.argv[2]) - float(sys.argv[1]); print(f'without any output: {w:.2f} s, {599 / w:.0f} x real time')" "$start" "$end"

echo "== The real clock: an idle machine with IRQ 0 at 100 Hz for ${seconds} s"
"$b/bench/idle_real_clock" "$seconds"

echo "== The tone in the audio output (headless WAV, the renderer SDL's callback uses)"
"$b/host/headless/paddle13-headless" --keys demo/demo.keys --until 8000 --wav "$work/tones.wav" >/dev/null
python3 bench/measure_tones.py "$work/tones.wav" | head -3 | sed 's/^/tone at /'
echo "   goal: 10 ms within 0.1 ms"

echo "== The interactive host under Xvfb at 960 x 720"
if command -v xvfb-run >/dev/null && [ -x "$b/host/sdl/paddle13" ]; then
  bench/sdl_host_cpu.sh "$b/host/sdl/paddle13" "$b/bench/sdl_full_present" "$seconds" | tee "$work/sdl.txt"
else
  echo "skipped: xvfb-run or the SDL host is missing"
fi

echo "== The browser page in headless Chromium (served from 127.0.0.1, 960 x 720, 20 s of play)"
bench/web_page.sh 20
if [ -s "$work/sdl.txt" ]; then
  echo "  beside the window host: $(grep -m1 '^paddle13 over' "$work/sdl.txt")"
fi
