#!/usr/bin/env python3
"""Prints the length of each tone in a 16-bit mono WAV file of the speaker.

A tone is a run of samples louder than half the file's peak, with gaps of less
than 3 ms inside it (a square wave crosses zero at each edge); its length runs
from the first such sample to the last.
"""
import array
import sys
import wave


def tones(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 1:
            raise SystemExit(f"{path}: expected 16-bit mono PCM")
        rate = w.getframerate()
        samples = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        samples.byteswap()
    peak = max((abs(s) for s in samples), default=0)
    if peak == 0:
        return rate, []
    threshold = peak / 2
    gap = int(rate * 0.003)
    found, start, last = [], None, None
    for i, s in enumerate(samples):
        if abs(s) >= threshold:
            if start is None:
                start = i
            elif i - last > gap:
                found.append((start, last))
                start = i
            last = i
    if start is not None:
        found.append((start, last))
    return rate, found


def main():
    if len(sys.argv) != 2:
        raise SystemExit("usage: measure_tones.py FILE.wav")
    rate, found = tones(sys.argv[1])
    for start, end in found:
        print(f"{start / rate * 1000:.3f} ms: {(end - start + 1) / rate * 1000:.3f} ms")


if __name__ == "__main__":
    main()
