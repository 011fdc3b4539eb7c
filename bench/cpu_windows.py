#!/usr/bin/env python3
"""CPU of several processes over the same consecutive windows of wall time,
so that programs measured side by side see the same machine load. Each
process's CPU time comes from its CPU-time clock in nanoseconds, threads that
have ended included, as the 10 ms ticks of /proc/PID/stat are too coarse for
a few percent of a core over a few seconds.

  cpu_windows.py WINDOWS SECONDS NAME=PID [NAME=PID ...]
    one JSON object: {"seconds": [...], "NAME": [percent of one core in each
    window, ...], ...}; a process gone before the end is an error.
  cpu_windows.py tree PID [PID ...]
    {"PID": {KIND: CPU seconds so far, ...}, ...}: the process and all below
    it, for a browser's tree of processes, by the kind of each (Chromium's
    process type: browser, renderer, gpu-process, utility/audio...); one that
    ended takes its time with it."""
import json
import os
import sys
import time


def cpu_seconds(pid):
    """The process's CPU time so far: the clock that clock_getcpuclockid(3)
    gives, made from the pid as the kernel does (CPUCLOCK_SCHED)."""
    return time.clock_gettime(((~int(pid)) << 3) | 2)


def kind(pid, root):
    """What a process of Chromium's tree is for, from its command line (which
    Chromium rewrites into one string)."""
    if pid == root:
        return "browser"
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            words = f.read().replace(b"\0", b" ").decode(errors="replace").split()
    except OSError:
        return "other"
    options = dict(w[2:].split("=", 1) for w in words if w.startswith("--") and "=" in w)
    name = options.get("type", "other")
    sub = options.get("utility-sub-type")
    if sub:  # e.g. audio.mojom.AudioService
        name += "/" + sub.split(".")[0]
    return name


def tree_seconds(roots):
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parents[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except (FileNotFoundError, ProcessLookupError):
                pass
    out = {}
    for root in roots:
        kinds, todo = {}, [int(root)]
        while todo:
            pid = todo.pop()
            try:
                seconds = cpu_seconds(pid)
            except OSError:  # ended meanwhile
                seconds = 0.0
            name = kind(pid, int(root))
            kinds[name] = kinds.get(name, 0.0) + seconds
            todo += [child for child, parent in parents.items() if parent == pid]
        out[root] = kinds
    return out


def main():
    if sys.argv[1] == "tree":
        json.dump(tree_seconds(sys.argv[2:]), sys.stdout)
        print()
        return
    windows, seconds = int(sys.argv[1]), float(sys.argv[2])
    procs = dict(arg.split("=", 1) for arg in sys.argv[3:])
    result = {"seconds": []}
    result.update({name: [] for name in procs})
    before = {name: cpu_seconds(pid) for name, pid in procs.items()}
    t0 = start = time.monotonic()
    for n in range(1, windows + 1):
        time.sleep(max(0.0, t0 + n * seconds - time.monotonic()))
        now = time.monotonic()
        after = {name: cpu_seconds(pid) for name, pid in procs.items()}
        wall = now - start
        start = now
        result["seconds"].append(round(wall, 3))
        for name in procs:
            result[name].append((after[name] - before[name]) / wall * 100)
        before = after
    json.dump(result, sys.stdout)
    print()


if __name__ == "__main__":
    main()
