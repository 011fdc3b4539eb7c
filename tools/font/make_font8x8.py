#!/usr/bin/env python3
"""Writes platform/firmware/font8x8.cpp, the firmware's code page 437 8x8 glyph table.

The glyphs come from Px_IBM_BIOS.ttf (Debian package fonts-pc-extra), an
outline tracing of the IBM PC BIOS 8x8 character set in which every pixel is
an axis-aligned square of 100 font units. Sampling each pixel's centre against
the outlines gives the bitmap back exactly; the script checks that by area.

Usage: make_font8x8.py [--font TTF] [--out CPP] [--png PNG]
Only the Python standard library is used.
"""

import argparse
import hashlib
import os
import struct
import sys
import zlib

DEFAULT_FONT = "/usr/share/fonts/pc/Px_IBM_BIOS.ttf"
REPO_ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
DEFAULT_OUT = os.path.join(REPO_ROOT, "platform", "firmware", "font8x8.cpp")

CELL = 8
PIXEL_UNITS = 100
# Font units of the cell's top edge: the ascent; the bottom row sits below the baseline.
CELL_TOP = 700

# Codes 0x01-0x1F and 0x7F show pictures on the PC, which Python's cp437 codec
# maps to control characters instead.
CONTROL_PICTURES = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
HOUSE = "\u2302"


def cp437_to_unicode(code):
    if code == 0:
        return 0
    if code < 0x20:
        return ord(CONTROL_PICTURES[code - 1])
    if code == 0x7F:
        return ord(HOUSE)
    return ord(bytes([code]).decode("cp437"))


class TrueTypeFont:
    def __init__(self, data):
        self.data = data
        count = struct.unpack_from(">H", data, 4)[0]
        self.tables = {}
        for i in range(count):
            tag, _, offset, length = struct.unpack_from(">4sIII", data, 12 + 16 * i)
            self.tables[tag.decode("latin-1")] = (offset, length)
        head = self.tables["head"][0]
        self.units_per_em = struct.unpack_from(">H", data, head + 18)[0]
        long_offsets = struct.unpack_from(">h", data, head + 50)[0]
        glyph_count = struct.unpack_from(">H", data, self.tables["maxp"][0] + 4)[0]
        hhea = self.tables["hhea"][0]
        self.ascent, self.descent = struct.unpack_from(">hh", data, hhea + 4)
        metric_count = struct.unpack_from(">H", data, hhea + 34)[0]
        hmtx = self.tables["hmtx"][0]
        self.advance = [struct.unpack_from(">H", data, hmtx + 4 * min(g, metric_count - 1))[0]
                        for g in range(glyph_count)]
        loca = self.tables["loca"][0]
        if long_offsets:
            self.loca = list(struct.unpack_from(">%dI" % (glyph_count + 1), data, loca))
        else:
            self.loca = [2 * v for v in struct.unpack_from(">%dH" % (glyph_count + 1), data, loca)]
        self.cmap = self._read_unicode_cmap()

    def _read_unicode_cmap(self):
        data = self.data
        cmap = self.tables["cmap"][0]
        subtables = struct.unpack_from(">H", data, cmap + 2)[0]
        table = None
        for i in range(subtables):
            platform, _, offset = struct.unpack_from(">HHI", data, cmap + 4 + 8 * i)
            if platform in (0, 3) and struct.unpack_from(">H", data, cmap + offset)[0] == 4:
                table = cmap + offset
        if table is None:
            sys.exit("font has no format 4 Unicode cmap")
        seg_x2 = struct.unpack_from(">H", data, table + 6)[0]
        segs = seg_x2 // 2
        ends = struct.unpack_from(">%dH" % segs, data, table + 14)
        starts = struct.unpack_from(">%dH" % segs, data, table + 16 + seg_x2)
        deltas = struct.unpack_from(">%dh" % segs, data, table + 16 + 2 * seg_x2)
        range_base = table + 16 + 3 * seg_x2
        range_offsets = struct.unpack_from(">%dH" % segs, data, range_base)
        mapping = {}
        for s in range(segs):
            for char in range(starts[s], ends[s] + 1):
                if char == 0xFFFF:
                    continue
                if range_offsets[s] == 0:
                    glyph = (char + deltas[s]) & 0xFFFF
                else:
                    at = range_base + 2 * s + range_offsets[s] + 2 * (char - starts[s])
                    glyph = struct.unpack_from(">H", data, at)[0]
                    if glyph:
                        glyph = (glyph + deltas[s]) & 0xFFFF
                if glyph:
                    mapping[char] = glyph
        return mapping

    def contours(self, glyph):
        data = self.data
        start, end = self.loca[glyph], self.loca[glyph + 1]
        if start == end:
            return []
        at = self.tables["glyf"][0] + start
        contour_count = struct.unpack_from(">h", data, at)[0]
        if contour_count < 0:
            sys.exit("glyph %d is composite; expected plain pixel squares" % glyph)
        ends = struct.unpack_from(">%dH" % contour_count, data, at + 10)
        points = ends[-1] + 1 if contour_count else 0
        instructions = struct.unpack_from(">H", data, at + 10 + 2 * contour_count)[0]
        p = at + 12 + 2 * contour_count + instructions
        flags = []
        while len(flags) < points:
            flag = data[p]
            p += 1
            flags.append(flag)
            if flag & 8:
                flags += [flag] * data[p]
                p += 1

        def read_coords(short_bit, same_bit):
            nonlocal p
            value, out = 0, []
            for flag in flags:
                if flag & short_bit:
                    step = data[p]
                    p += 1
                    value += step if flag & same_bit else -step
                elif not flag & same_bit:
                    value += struct.unpack_from(">h", data, p)[0]
                    p += 2
                out.append(value)
            return out

        xs = read_coords(2, 16)
        ys = read_coords(4, 32)
        if not all(flag & 1 for flag in flags):
            sys.exit("glyph %d has curves; expected plain pixel squares" % glyph)
        result, first = [], 0
        for last in ends:
            result.append(list(zip(xs[first:last + 1], ys[first:last + 1])))
            first = last + 1
        return result


def winding(contours, x, y):
    total = 0
    for contour in contours:
        for (x0, y0), (x1, y1) in zip(contour, contour[1:] + contour[:1]):
            if (y0 <= y < y1 or y1 <= y < y0) and x0 + (y - y0) * (x1 - x0) / (y1 - y0) > x:
                total += 1 if y1 > y0 else -1
    return total


def signed_area(contours):
    return sum((x0 * y1 - x1 * y0) / 2
               for contour in contours
               for (x0, y0), (x1, y1) in zip(contour, contour[1:] + contour[:1]))


def rasterise(font, glyph, code):
    contours = font.contours(glyph)
    for contour in contours:
        for x, y in contour:
            inside_x = 0 <= x <= CELL * PIXEL_UNITS
            inside_y = CELL_TOP - CELL * PIXEL_UNITS <= y <= CELL_TOP
            if not (inside_x and inside_y):
                sys.exit("glyph for 0x%02X reaches outside the 8x8 cell" % code)
    rows = []
    for r in range(CELL):
        y = CELL_TOP - r * PIXEL_UNITS - PIXEL_UNITS // 2
        row = 0
        for c in range(CELL):
            if winding(contours, c * PIXEL_UNITS + PIXEL_UNITS // 2, y) != 0:
                row |= 0x80 >> c
        rows.append(row)
    # A pixel square cut by an outline would have been sampled half-in; the area
    # only matches when every outline runs along pixel edges.
    lit = sum(bin(row).count("1") for row in rows)
    if abs(abs(signed_area(contours)) - lit * PIXEL_UNITS * PIXEL_UNITS) > 0.5:
        sys.exit("glyph for 0x%02X is not made of whole pixels" % code)
    return rows


def build_table(font):
    if font.units_per_em != CELL * PIXEL_UNITS or font.ascent != CELL_TOP \
            or font.ascent - font.descent != CELL * PIXEL_UNITS:
        sys.exit("unexpected font metrics: not the 8x8 pixel font")
    table = []
    for code in range(256):
        char = cp437_to_unicode(code)
        glyph = font.cmap.get(char)
        if glyph is None:
            if char == 0:
                table.append([0] * CELL)
                continue
            sys.exit("font lacks U+%04X for code 0x%02X" % (char, code))
        if font.advance[glyph] != CELL * PIXEL_UNITS:
            sys.exit("glyph for 0x%02X is not one cell wide" % code)
        table.append(rasterise(font, glyph, code))
    return table


def label(code):
    if code == 0x00:
        return ""
    if code == 0x20:
        return " space"
    if code == 0x5C:
        # A backslash closing a // comment would splice the next line into it.
        return " backslash"
    if code == 0xFF:
        return " no-break space"
    return " " + chr(cp437_to_unicode(code))


def write_cpp(table, path, font_name, digest):
    lines = [
        "// Generated by tools/font/make_font8x8.py; regenerate rather than edit.",
        "// Source: %s, sha256 %s" % (font_name, digest),
        "// Glyphs: Px IBM BIOS from the Ultimate Oldschool PC Font Pack, (c) 2015-2016",
        "// VileR, CC BY-SA 4.0 (https://creativecommons.org/licenses/by-sa/4.0/),",
        "// converted from outlines back to bitmaps; this file is under the same licence.",
        '#include "platform/firmware/font8x8.h"',
        "",
        "const uint8_t kRomFont8x8[kFont8x8Bytes] = {",
    ]
    for code, rows in enumerate(table):
        hex_rows = ", ".join("0x%02X" % row for row in rows)
        lines.append("    %s,  // 0x%02X%s" % (hex_rows, code, label(code)))
    lines.append("};")
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def write_png(table, path, scale=4):
    cell = CELL * scale + 2
    size = 16 * cell
    image = [[96] * size for _ in range(size)]
    for code, rows in enumerate(table):
        ox = (code % 16) * cell + 1
        oy = (code // 16) * cell + 1
        for r, row in enumerate(rows):
            for c in range(CELL):
                value = 255 if row & (0x80 >> c) else 0
                for dy in range(scale):
                    line = image[oy + r * scale + dy]
                    for dx in range(scale):
                        line[ox + c * scale + dx] = value
    raw = b"".join(b"\0" + bytes(line) for line in image)

    def chunk(kind, body):
        crc = struct.pack(">I", zlib.crc32(kind + body))
        return struct.pack(">I", len(body)) + kind + body + crc

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 0, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--font", default=DEFAULT_FONT, help="path to Px_IBM_BIOS.ttf")
    parser.add_argument("--out", default=DEFAULT_OUT, help="C++ file to write")
    parser.add_argument("--png", help="also write a 16x16 preview grid here")
    args = parser.parse_args()
    try:
        with open(args.font, "rb") as f:
            data = f.read()
    except OSError as e:
        sys.exit("%s\ninstall it with: apt-get install fonts-pc-extra" % e)
    table = build_table(TrueTypeFont(data))
    write_cpp(table, args.out, os.path.basename(args.font), hashlib.sha256(data).hexdigest())
    if args.png:
        write_png(table, args.png)


if __name__ == "__main__":
    main()
