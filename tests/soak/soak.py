#!/usr/bin/env python3
"""Plays paddle13-headless for MINUTES of machine time against a seeded random
key script, with every tick checked, and judges the process's memory.

usage: soak.py HEADLESS MINUTES [SEED] [WORK_DIR]

Fails when the tool does not end with 0 on the script's closing Esc, when it
reports a broken invariant, or when its resident memory grows by more than
GROWTH_LIMIT_KB between the first memory report and the last one in play.
Prints the wall time and the memory reports.
"""
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import random_keys  # noqa: E402

# A leak of one small string per frame, 70 frames a second, passes this within
# minutes; a run of any length that leaks nothing stays far below it.
GROWTH_LIMIT_KB = 4096
MEMORY_LINE = re.compile(r"memory at ([0-9.]+) ms: VmRSS (-?\d+) kB, VmHWM (-?\d+) kB")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    headless, minutes = sys.argv[1], int(sys.argv[2])
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 13
    work = pathlib.Path(sys.argv[4] if len(sys.argv) > 4 else tempfile.mkdtemp(prefix="paddle13_soak_"))
    work.mkdir(parents=True, exist_ok=True)
    keys = work / f"soak-{seed}-{minutes}.keys"
    keys.write_text(random_keys.script(seed, minutes))

    end_ms = minutes * 60_000
    every_ms = max(60_000, end_ms // 24)
    until_ms = end_ms + 10_000
    command = [headless, "--keys", str(keys), "--until", str(until_ms), "--check-invariants",
               "--memory-report", str(every_ms)]
    print("+", " ".join(command), flush=True)
    started = time.monotonic()
    run = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True)
    wall = time.monotonic() - started
    sys.stdout.write(run.stderr)

    reports = [(float(t), int(rss), int(hwm)) for t, rss, hwm in MEMORY_LINE.findall(run.stderr)]
    failures = []
    if run.returncode != 0:
        failures.append(f"exit code {run.returncode}")
    if "invariant broken" in run.stderr:
        failures.append("an invariant broke")
    if not reports or reports[-1][0] >= until_ms:
        failures.append("the run did not end on the closing Esc")
    in_play = [r for r in reports if r[0] <= end_ms]
    if len(in_play) >= 2 and in_play[-1][1] - in_play[0][1] > GROWTH_LIMIT_KB:
        failures.append(f"VmRSS grew from {in_play[0][1]} kB to {in_play[-1][1]} kB")
    at_hour = [r for r in reports if r[0] >= 3_600_000]
    if at_hour:
        t, rss, hwm = at_hour[0]
        print(f"soak: peak at 1 h (report at {t / 3_600_000:.2f} h): VmHWM {hwm} kB, VmRSS {rss} kB")
    if reports:
        print(f"soak: peak at the end ({reports[-1][0] / 3_600_000:.2f} h): VmHWM {reports[-1][2]} kB")
    print(f"soak: {minutes} min of machine time, seed {seed}, in {wall:.1f} s of wall time")
    if failures:
        print("soak: FAILED: " + "; ".join(failures))
        return 1
    print("soak: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
