#!/usr/bin/env python3
"""CPU of several processes over the same consecutive windows of wall time,
so that programs measured side by side see the same machine load. The
time each thread spent on a CPU comes from the scheduler in nanoseconds,
as the 10 ms ticks of /proc/PID/stat are too coarse for a few percent of a
core over a few seconds.

  cpu_windows.py WINDOWS SECONDS NAME=PID [NAME=PID ...]

Prints one JSON object: {"seconds": [...], "NAME": [percent of one core in
each window, ...], ...}. A process gone before the end is an error."""
import json
import os
import sys
import time

def thread_ns(pid):
    """Nanoseconds on a CPU so far, for each of the process's threads."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                out[tid] = int(f.read().split()[0])
        except FileNotFoundError:  # a thread that ended meanwhile
            pass
    return out


def used(before, after):
    """Seconds on a CPU from one reading to the next; a thread that ended
    between them takes its last stretch with it."""
    return sum(ns - before.get(tid, 0) for tid, ns in after.items()) / 1e9


def main():
    windows, seconds = int(sys.argv[1]), float(sys.argv[2])
    procs = dict(arg.split("=", 1) for arg in sys.argv[3:])
    result = {"seconds": []}
    result.update({name: [] for name in procs})
    before = {name: thread_ns(pid) for name, pid in procs.items()}
    t0 = start = time.monotonic()
    for n in range(1, windows + 1):
        time.sleep(max(0.0, t0 + n * seconds - time.monotonic()))
        now = time.monotonic()
        after = {name: thread_ns(pid) for name, pid in procs.items()}
        wall = now - start
        start = now
        result["seconds"].append(round(wall, 3))
        for name in procs:
            result[name].append(used(before[name], after[name]) / wall * 100)
        before = after
    json.dump(result, sys.stdout)
    print()


if __name__ == "__main__":
    main()
