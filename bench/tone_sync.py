#!/usr/bin/env python3
"""A tone against its picture in the window, from its timing log: each tone's
first edge after a silence (the host time the machine reached it) and the
host time its first sample went to the audio device, against the frame that
started it (the first scan-out at or after the edge) as the window presented
it. Prints the figures; with PADDLE13_BENCH_RESULTS naming a file, adds the
goal's line to it.
  tone_sync.py TIMING_LOG"""
import os
import sys

frames, tones = [], []
for line in open(sys.argv[1]):
    words = line.split()
    if words[0] == "frame":
        frames.append((int(words[2]), int(words[1])))  # scanned, presented
    elif words[0] == "tone":
        tones.append((int(words[1]), int(words[2])))
frames.sort()
lags = []
for edge, sample in tones:
    shown = next((presented for scanned, presented in frames if scanned >= edge), None)
    if shown is not None:
        lags.append((sample - shown) / 1000)
if not lags:
    print("no tone with its frame in the log")
    sys.exit(0)
lags.sort()
median = lags[len(lags) // 2]
print(f"a tone's first sample after the frame that started it, over {len(lags)} tones: "
      f"min {lags[0]:.1f} ms, p50 {median:.1f}, p90 {lags[int(len(lags) * 0.9)]:.1f}, "
      f"max {lags[-1]:.1f} ms; goal every tone within 20 ms")
results = os.environ.get("PADDLE13_BENCH_RESULTS")
if results:
    with open(results, "a") as f:
        f.write(f"window: a tone after its frame, the latest\t{lags[-1]:.1f}\t<=\t20\tms\t"
                f"{len(lags)} tones, p50 {median:.1f} ms\n")
