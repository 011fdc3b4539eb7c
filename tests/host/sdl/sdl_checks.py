#!/usr/bin/env python3
"""What the SDL end-to-end test reads back: the picture on the X screen, the
speaker in SDL's disk-audio file, and a window-manager close for a server
that has no window manager.

  sdl_checks.py picture SHOT.rgb WIDTH HEIGHT    -> "x y w h border_x border_y"
  sdl_checks.py paddle SHOT.rgb WIDTH HEIGHT     -> the paddle's column (picture pixels)
  sdl_checks.py tone AUDIO.raw                   -> "duration_ms hz" of the first tone
  sdl_checks.py tones AUDIO.raw                  -> the duration_ms of every tone, one a line
  sdl_checks.py overlay SHOT.rgb WIDTH HEIGHT ROW0 ROW1 yes|no
      whether the host's overlay (white 8x8 text on a dark box) covers picture
      rows [ROW0, ROW1) at the middle          -> "ink_share rest_mean"
  sdl_checks.py text SHOT.rgb WIDTH HEIGHT X Y W H TEXT
      the 80 x 25 text screen in the window at X,Y of W x H shows TEXT on its
      first row and nothing else               -> the first row's cells, # for ink
  sdl_checks.py screenshot SHOT.rgb WIDTH HEIGHT PNG.rgb PNG_W PNG_H ROW0 ROW1 [ROW0 ROW1...]
      the PNG is the screen's picture outside the rows [ROW0, ROW1) that the
      overlay covers on the screen, and not so in the PNG (on the first rows
      given, where its text is)                -> "mean_difference"
  sdl_checks.py read SHOT.rgb WIDTH HEIGHT
      the overlay's lines of text as the screen shows them, read back glyph by
      glyph with the firmware's 8x8 font  -> one line each, top to bottom
  sdl_checks.py icon XPROP.txt ICON.rgb SIDE
      the window's _NET_WM_ICON as `xprop -notype 32c` prints it is the
      SIDE x SIDE icon of ICON.rgb, opaque     -> "SIDE x SIDE"
  sdl_checks.py wm TOP SIDES BOTTOM
      a window manager of the least kind, until killed: each window it maps
      gets a frame of that many pixels (_NET_FRAME_EXTENTS, drawn nowhere),
      and a window goes where it asks to go, its frame around it
  sdl_checks.py collect FIFO AUDIO.raw PID
      appends what SDL's disk audio writes into FIFO to AUDIO.raw (made at
      the first byte) until process PID has ended: paddle13 closes its audio
      device in silence, and each opening would start the file anew
  sdl_checks.py close WINDOW_ID                  -> sends WM_DELETE_WINDOW
  sdl_checks.py destroy WINDOW_ID                -> destroys the window from another client,
      so that its owner's next requests on it are X errors (BadWindow, BadDrawable)
  sdl_checks.py root                             -> the root window's id
Exits 1 with a message on stderr when what it looks for is not there.
"""
import ctypes
import os
import re
import struct
import sys

PICTURE_W, PICTURE_H = 320, 200
BORDER = 4
# The border is palette index 15, the paddle's body index 4 (the default VGA colours).
WHITE = (255, 255, 255)
SAMPLE_RATE = 48000


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


class Shot:
    def __init__(self, path, width, height):
        self.w, self.h = width, height
        with open(path, "rb") as f:
            self.data = f.read()
        if len(self.data) != width * height * 3:
            fail(f"{path}: {len(self.data)} bytes, not {width}x{height} RGB")

    def at(self, x, y):
        i = (y * self.w + x) * 3
        return tuple(self.data[i:i + 3])


def find_picture(shot):
    """The white border ring and the picture inside it, found from the middle
    row and column of the screen inwards."""
    cy, cx = shot.h // 2, shot.w // 2

    def first(coords, want):
        for n, (x, y) in enumerate(coords):
            if (shot.at(x, y) == WHITE) == want:
                return n
        return None

    left = first([(x, cy) for x in range(shot.w)], True)
    right = first([(x, cy) for x in reversed(range(shot.w))], True)
    top = first([(cx, y) for y in range(shot.h)], True)
    bottom = first([(cx, y) for y in reversed(range(shot.h))], True)
    if None in (left, right, top, bottom):
        fail("no white border on the screen")
    right = shot.w - 1 - right
    bottom = shot.h - 1 - bottom
    # The ring's thickness on each side: from its outer edge to the first non-white pixel.
    bw = first([(x, cy) for x in range(left, right)], False)
    bh = first([(cx, y) for y in range(top, bottom)], False)
    bw_right = first([(x, cy) for x in range(right, left, -1)], False)
    bh_bottom = first([(cx, y) for y in range(bottom, top, -1)], False)
    if min(bw, bh, bw_right, bh_bottom) < 2:
        fail(f"border too thin: {bw} {bh} {bw_right} {bh_bottom}")
    # The whole ring is border-coloured, and just outside it is black.
    for x in range(left, right + 1, 7):
        for y in (top, top + bh - 1, bottom, bottom - bh_bottom + 1):
            if shot.at(x, y) != WHITE:
                fail(f"border broken at {x},{y}: {shot.at(x, y)}")
    for y in range(top, bottom + 1, 7):
        for x in (left, left + bw - 1, right, right - bw_right + 1):
            if shot.at(x, y) != WHITE:
                fail(f"border broken at {x},{y}: {shot.at(x, y)}")
    for x, y in ((left - 1, cy), (right + 1, cy), (cx, top - 1), (cx, bottom + 1)):
        if 0 <= x < shot.w and 0 <= y < shot.h and shot.at(x, y) != (0, 0, 0):
            fail(f"not black outside the border at {x},{y}: {shot.at(x, y)}")
    x, y = left + bw, top + bh
    w, h = right - bw_right + 1 - x, bottom - bh_bottom + 1 - y
    return x, y, w, h, bw, bh


def cmd_picture(args):
    shot = Shot(args[0], int(args[1]), int(args[2]))
    x, y, w, h, bw, bh = find_picture(shot)
    print(x, y, w, h, bw, bh)


def cmd_paddle(args):
    shot = Shot(args[0], int(args[1]), int(args[2]))
    x, y, w, h, _, _ = find_picture(shot)
    # Row 181 is inside the paddle's red body, between its white ends.
    row = y + int((181 + 0.5) * h / PICTURE_H)
    best_start, best_len, start = None, 0, None
    for sx in range(x, x + w + 1):
        r, g, b = shot.at(sx, row) if sx < x + w else (0, 0, 0)
        red = r > 120 and g < 60 and b < 60
        if red and start is None:
            start = sx
        elif not red and start is not None:
            if sx - start > best_len:
                best_start, best_len = start, sx - start
            start = None
    # The red body is 58 picture pixels wide.
    if best_len < 50 * w / PICTURE_W:
        fail(f"no paddle on row 181 (longest red run {best_len} px)")
    print(round((best_start - x) * PICTURE_W / w) - 1)


def ink_share(shot, x, w, rows):
    """The share of pure white pixels in the middle third of the columns
    [x, x + w) on the rows, and the mean brightness of the others."""
    ink, rest, count = 0, 0, 0
    for sy in rows:
        for sx in range(x + w // 3, x + 2 * w // 3):
            p = shot.at(sx, sy)
            count += 1
            if p == WHITE:
                ink += 1
            else:
                rest += sum(p) / 3
    return ink / count, rest / max(1, count - ink)


def picture_rows(y, h, row0, row1):
    return range(y + int(row0 * h / PICTURE_H), y + int(row1 * h / PICTURE_H))


def cmd_overlay(args):
    shot = Shot(args[0], int(args[1]), int(args[2]))
    row0, row1, want = int(args[3]), int(args[4]), args[5] == "yes"
    x, y, w, h, _, _ = find_picture(shot)
    share, rest = ink_share(shot, x, w, picture_rows(y, h, row0, row1))
    print(f"{share:.3f} {rest:.1f}")
    if want and not (share >= 0.04 and rest < 45):
        fail(f"no overlay on picture rows {row0}-{row1}: {share:.1%} white, the rest {rest:.0f} bright")
    if not want and share >= 0.01:
        fail(f"an overlay on picture rows {row0}-{row1}: {share:.1%} white")


def cmd_ink(args):
    """Some of the overlay's white text on picture rows ROW0-ROW1, anywhere across."""
    shot = Shot(args[0], int(args[1]), int(args[2]))
    row0, row1 = int(args[3]), int(args[4])
    x, y, w, h, _, _ = find_picture(shot)
    share, _ = ink_share(shot, x, w, picture_rows(y, h, row0, row1))
    print(f"{share:.3f}")
    if share < 0.01:
        fail(f"no overlay text on picture rows {row0}-{row1}: {share:.1%} white")


def layout_picture(w, h):
    """Where the window puts its 4:3 picture (host/sdl/picture_scaler.cpp)."""
    units_w, units_h = PICTURE_W + 2 * BORDER, (PICTURE_H + 2 * BORDER) * 1.2
    scale = max(0.0, min(w / units_w, h / units_h))
    pw, ph = max(1, round(PICTURE_W * scale)), max(1, round(PICTURE_H * 1.2 * scale))
    bw = min(max(round(units_w * scale), pw), max(pw, w))
    bh = min(max(round(units_h * scale), ph), max(ph, h))
    bx, by = (w - bw) // 2, (h - bh) // 2
    return bx + (bw - pw) // 2, by + (bh - ph) // 2, pw, ph


def cmd_text(args):
    shot = Shot(args[0], int(args[1]), int(args[2]))
    wx, wy, ww, wh = map(int, args[3:7])
    text = args[7]
    px, py, pw, ph = layout_picture(ww, wh)
    px, py = px + wx, py + wy
    cell_w, cell_h = pw / 80, ph / 25

    def inked(col, row):
        # A pixel's rounding either way at the cells' edges.
        for sy in range(int(py + row * cell_h) + 1, int(py + (row + 1) * cell_h) - 1):
            for sx in range(int(px + col * cell_w) + 1, int(px + (col + 1) * cell_w) - 1):
                if sum(shot.at(sx, sy)) > 300:
                    return True
        return False

    first = "".join("#" if inked(c, 0) else " " for c in range(80))
    want = "".join(" " if ch == " " else "#" for ch in text).ljust(80)
    print(first.rstrip())
    if first != want:
        fail(f"the first row's cells are '{first.rstrip()}', expected '{want.rstrip()}'")
    for row in range(1, 25):
        for col in range(0, 80, 1):
            if inked(col, row):
                fail(f"ink on row {row}, column {col} of the text screen")


def cmd_screenshot(args):
    shot = Shot(args[0], int(args[1]), int(args[2]))
    png = Shot(args[3], int(args[4]), int(args[5]))
    bounds = list(map(int, args[6:]))
    row0, row1 = bounds[0], bounds[1]
    x, y, w, h, _, _ = find_picture(shot)
    # The boxes reach a few rows beyond their text.
    covered = set()
    for r0, r1 in zip(bounds[::2], bounds[1::2]):
        covered |= set(picture_rows(y, h, max(0, r0 - 5), min(PICTURE_H, r1 + 5)))
    total, count = 0, 0
    for sy in range(y, y + h, 3):
        if sy in covered:
            continue
        py = min(png.h - 1, (sy - y) * png.h // h)
        for sx in range(x, x + w, 3):
            a, b = shot.at(sx, sy), png.at(min(png.w - 1, (sx - x) * png.w // w), py)
            total += sum(abs(i - j) for i, j in zip(a, b)) / 3
            count += 1
    mean = total / count
    print(f"{mean:.1f}")
    if mean > 12:
        fail(f"the PNG differs from the screen's picture by {mean:.1f} on average")
    share, _ = ink_share(png, 0, png.w, picture_rows(0, png.h, row0, row1))
    if share >= 0.01:
        fail(f"the PNG holds the overlay: {share:.1%} white on picture rows {row0}-{row1}")


def font_glyphs():
    """The firmware's 8x8 glyphs, as the ROM table's source gives them: eight
    row bytes to a character code."""
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "platform", "firmware",
                          "font8x8.cpp")
    with open(source, encoding="utf-8") as f:
        table = re.sub(r"//[^\n]*", "", f.read().split("{", 1)[1])
    rows = [int(b, 16) for b in re.findall(r"0x([0-9A-Fa-f]{2})\b", table)][: 256 * 8]
    glyphs = {}
    for code in range(256):
        glyphs.setdefault(tuple(rows[code * 8:code * 8 + 8]), code)
    return glyphs


def overlay_lines(shot):
    """The overlay's text lines: the picture's white pixels taken back to its
    320 x 200 grid, then each band of 8 rows read at the column offset where
    every inked cell is a glyph; of bands that overlap, the one that reads
    the most characters."""
    x, y, w, h, _, _ = find_picture(shot)
    ink = []
    for py in range(PICTURE_H):
        sy = y + int((py + 0.5) * h / PICTURE_H)
        bits = 0
        for px in range(PICTURE_W):
            if shot.at(x + int((px + 0.5) * w / PICTURE_W), sy) == WHITE:
                bits |= 1 << (PICTURE_W - 1 - px)
        ink.append(bits)
    glyphs = font_glyphs()
    found = []
    for top in range(PICTURE_H - 7):
        band = ink[top:top + 8]
        if not any(band):
            continue
        best = None
        for offset in range(8):
            text, read, whole = "", 0, True
            for col in range(offset, PICTURE_W - 7, 8):
                shift = PICTURE_W - 8 - col
                cell = tuple((row >> shift) & 0xFF for row in band)
                code = glyphs.get(cell)
                if code is None:
                    whole = False
                    break
                text += bytes([code]).decode("cp437") if code else " "
                read += 1 if any(cell) else 0
            # Ink left of the first whole cell belongs to no glyph of this offset.
            if whole and offset and any(row >> (PICTURE_W - offset) for row in band):
                whole = False
            if whole and (best is None or read > best[0]):
                best = (read, text.strip())
        if best:
            found.append((best[0], top, best[1]))
    lines = []
    for read, top, text in sorted(found, key=lambda f: (-f[0], f[1])):
        if all(abs(top - other) >= 8 for _, other, _ in lines):
            lines.append((read, top, text))
    return [text for _, _, text in sorted(lines, key=lambda f: f[1])]


def cmd_read(args):
    shot = Shot(args[0], int(args[1]), int(args[2]))
    for line in overlay_lines(shot):
        print(line)


def cmd_icon(args):
    with open(args[0]) as f:
        said = f.read()
    with open(args[1], "rb") as f:
        rgb = f.read()
    side = int(args[2])
    numbers = [int(n) for n in re.findall(r"\d+", said.split("=", 1)[-1])] if "=" in said else []
    if numbers[:2] != [side, side] or len(numbers) < 2 + side * side:
        fail(f"the window's icon is not {side} x {side}: {said[:80]!r}")
    for i, argb in enumerate(numbers[2:2 + side * side]):
        want = (0xFF << 24) | (rgb[3 * i] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i + 2]
        if argb != want:
            fail(f"the icon's pixel {i % side},{i // side} is {argb:08x}, the game's icon has {want:08x}")
    print(f"{side} x {side}")


def cmd_wm(args):
    top, sides, bottom = map(int, args[:3])
    xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    xlib.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                     ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    xlib.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

    class Changes(ctypes.Structure):
        _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                    ("border_width", ctypes.c_int), ("sibling", ctypes.c_ulong), ("stack_mode", ctypes.c_int)]

    class Request(ctypes.Structure):  # XMapRequestEvent and XConfigureRequestEvent alike
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong),
                    ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                    ("border_width", ctypes.c_int), ("above", ctypes.c_ulong), ("detail", ctypes.c_int),
                    ("value_mask", ctypes.c_ulong)]

    class Event(ctypes.Union):
        _fields_ = [("type", ctypes.c_int), ("request", Request), ("pad", ctypes.c_long * 24)]

    xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
    xlib.XConfigureWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.POINTER(Changes)]
    display = xlib.XOpenDisplay(None)
    if not display:
        fail("cannot open the X display")
    root = xlib.XDefaultRootWindow(display)
    substructure_redirect, substructure_notify = 1 << 20, 1 << 19
    xlib.XSelectInput(display, root, substructure_redirect | substructure_notify)
    xlib.XSync(display, 0)
    extents = xlib.XInternAtom(display, b"_NET_FRAME_EXTENTS", 0)
    cardinal = 6
    frame = (ctypes.c_long * 4)(sides, sides, top, bottom)
    print("managing", flush=True)
    event = Event()
    while True:
        xlib.XNextEvent(display, ctypes.byref(event))
        r = event.request
        if event.type == 20:  # MapRequest
            xlib.XChangeProperty(display, r.window, extents, cardinal, 32, 0, frame, 4)
            xlib.XMapWindow(display, r.window)
        elif event.type == 23:  # ConfigureRequest
            changes = Changes(r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail)
            xlib.XConfigureWindow(display, r.window, r.value_mask & 0x7F, ctypes.byref(changes))
        xlib.XFlush(display)


def cmd_tone(args):
    with open(args[0], "rb") as f:
        raw = f.read()
    samples = struct.unpack(f"<{len(raw) // 2}h", raw[: len(raw) // 2 * 2])
    threshold = 3000
    start = next((i for i, s in enumerate(samples) if abs(s) > threshold), None)
    if start is None:
        fail("no tone in the audio file")
    # The tone ends where 20 ms of silence begin.
    end = start
    quiet = 0
    for i in range(start, len(samples)):
        if abs(samples[i]) > threshold:
            end = i
            quiet = 0
        else:
            quiet += 1
            if quiet > SAMPLE_RATE // 50:
                break
    # Half-height crossings of the band-limited edges, and the one sign change
    # of a single cycle in the middle.
    duration_ms = (end - start + 1) * 1000.0 / SAMPLE_RATE
    crossings = [i for i in range(start, end) if (samples[i] > 0) != (samples[i + 1] > 0)]
    middle = [i for i in crossings if start + 10 < i < end - 10]
    if not middle:
        fail(f"tone of {duration_ms:.2f} ms has no sign change inside it")
    half_period_ms = (middle[0] - start + 0.5) * 1000.0 / SAMPLE_RATE
    print(f"{duration_ms:.2f} {1000.0 / (2 * half_period_ms):.1f} {start}")


def cmd_tones(args):
    with open(args[0], "rb") as f:
        raw = f.read()
    samples = struct.unpack(f"<{len(raw) // 2}h", raw[: len(raw) // 2 * 2])
    threshold = 3000
    # Each tone ends where 20 ms of silence begin.
    start, end = None, None
    for i, s in enumerate(samples):
        if abs(s) > threshold:
            if start is None:
                start = i
            end = i
        elif start is not None and i - end > SAMPLE_RATE // 50:
            print(f"{(end - start + 1) * 1000.0 / SAMPLE_RATE:.2f}")
            start = None
    if start is not None:
        print(f"{(end - start + 1) * 1000.0 / SAMPLE_RATE:.2f}")


def cmd_destroy(args):
    xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    if not display:
        fail("cannot open the X display")
    xlib.XDestroyWindow(display, int(args[0]))
    xlib.XSync(display, 0)
    xlib.XCloseDisplay(display)


def cmd_close(args):
    xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    if not display:
        fail("cannot open the X display")
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = int(args[0])
    event.xclient.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    xlib.XSendEvent(display, int(args[0]), 0, 0, ctypes.byref(event))
    xlib.XFlush(display)
    xlib.XCloseDisplay(display)


def cmd_collect(args):
    import os
    import select
    fifo, path, pid = args[0], args[1], int(args[2])
    # Open for writing as well, so that the reads never see the end of the
    # file while the device is closed, and an opening never waits.
    fd = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)
    out = None
    alive = True
    while True:
        ready = select.select([fd], [], [], 0.05)[0]
        if not ready:
            if not alive:
                break
            alive = os.path.exists(f"/proc/{pid}") and open(f"/proc/{pid}/stat").read().split()[2] != "Z"
            continue
        data = os.read(fd, 1 << 16)
        if out is None:
            out = open(path, "ab", buffering=0)
        out.write(data)


def cmd_root(_args):
    xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    if not display:
        fail("cannot open the X display")
    print(xlib.XDefaultRootWindow(display))
    xlib.XCloseDisplay(display)


if __name__ == "__main__":
    commands = {"overlay": cmd_overlay, "ink": cmd_ink, "text": cmd_text, "screenshot": cmd_screenshot, "picture": cmd_picture, "paddle": cmd_paddle, "tone": cmd_tone, "tones": cmd_tones, "close": cmd_close, "destroy": cmd_destroy, "root": cmd_root, "collect": cmd_collect, "read": cmd_read, "icon": cmd_icon, "wm": cmd_wm}
    if len(sys.argv) < 2 or sys.argv[1] not in commands:
        fail(__doc__)
    commands[sys.argv[1]](sys.argv[2:])
