#!/usr/bin/env python3
"""A seeded random key script for paddle13-headless, the same for the same seed.

usage: random_keys.py SEED MINUTES > keys

A key starts play after the credits; then the arrows are held for random
spans, alone or together, with the keyboard's typematic repeat while held, and
now and then a burst of other keys is typed over them. Esc comes only at the
end, MINUTES of machine time after the start. Del is never pressed, so Ctrl,
Alt and Del are never down together.
"""
import random
import sys

ARROWS = ("Left", "Right", "GreyLeft", "GreyRight")
# Every key but Esc and the two Dels (the grey one also sends 53h).
OTHERS = (
    "1 2 3 4 5 6 7 8 9 0 Minus Equals Backspace Tab Q W E R T Y U I O P Enter "
    "LCtrl A S D F G H J K L LShift Z X C V B N M RShift LAlt Space CapsLock "
    "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 NumLock ScrollLock Home Up PgUp "
    "End Down PgDn Ins GreyEnter RCtrl RAlt GreyHome GreyUp GreyPgUp GreyEnd "
    "GreyDown GreyPgDn GreyIns Pause"
).split()
START_MS = 1000
# A PC keyboard's default typematic delay and rate (10.9 characters a second).
REPEAT_DELAY_MS = 500
REPEAT_EVERY_MS = 92


def hold(out, key, down, up):
    out.append((down, f"down {key}"))
    t = down + REPEAT_DELAY_MS
    while t < up:
        out.append((t, f"down {key}"))
        t += REPEAT_EVERY_MS
    out.append((up, f"up {key}"))


def script(seed, minutes):
    rng = random.Random(seed)
    end = minutes * 60_000
    events = [(START_MS, "tap Space")]
    t = START_MS + 200
    while t < end - 3000:
        kind = rng.random()
        if kind < 0.8:
            key = rng.choice(ARROWS)
            span = rng.randint(30, 3000)
            hold(events, key, t, min(t + span, end - 1000))
            # Sometimes the other arrow joins for part of the hold.
            if rng.random() < 0.15 and span > 200:
                other = rng.choice([k for k in ARROWS if k[-4:] != key[-4:]])
                start = t + rng.randint(0, span // 2)
                hold(events, other, start, min(start + rng.randint(20, span // 2), end - 1000))
            t += rng.randint(0, span + 800)
        else:
            # A burst: a few keys typed in quick succession, some overlapping.
            for _ in range(rng.randint(3, 12)):
                key = rng.choice(OTHERS)
                span = rng.randint(5, 200)
                if key == "Pause":
                    events.append((t, "down Pause"))
                else:
                    hold(events, key, t, t + span)
                t += rng.randint(0, 80)
            t += rng.randint(100, 2000)
    events.append((end, "tap Esc"))
    events.sort(key=lambda e: e[0])
    return "".join(f"{when} {what}\n" for when, what in events)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.stdout.write(script(int(sys.argv[1]), int(sys.argv[2])))


if __name__ == "__main__":
    main()
