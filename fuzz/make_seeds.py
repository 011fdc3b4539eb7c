#!/usr/bin/env python3
"""Seed corpora for the fuzzers.

usage: make_seeds.py BMPSUITE_DIR OUT_DIR

OUT_DIR/load_picture gets every BMP of the corpus (when it is there) and
damaged 4- and 8-bit pictures: cut inside the headers, the colour table and
the pixels, pixel data past the end, a file size of 4 GiB, sizes just inside
and outside the limits, other depths, compression, hostile widths and offsets,
and pictures behind MZ and ELF images, sound and hostile. OUT_DIR/image_end
gets small MZ, PE and ELF files, whole, cut and with hostile fields.
OUT_DIR/kept_game gets kept games, whole, cut and edited, and a key script
that is not one. OUT_DIR/key_script gets key scripts of every kind of line,
and OUT_DIR/share_fragment links of them: the fragment's text (first byte
0) and the deflated bytes (first byte 1), whole and cut.
"""
import base64
import pathlib
import shutil
import struct
import sys
import zlib


def bmp(width, height, bits, colours, pixel_bytes):
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in colours)
    offset = 54 + len(table)
    header = b"BM" + struct.pack("<IHHI", offset + len(pixel_bytes), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixel_bytes), 2835, 2835,
                       len(colours), 0)
    return header + info + table + pixel_bytes


def stride(bits, width):
    row = (width + 1) // 2 if bits == 4 else width
    return (row + 3) // 4 * 4


def picture(bits, width, height):
    n = 16 if bits == 4 else 256
    colours = [((i * 37) % 256, (i * 91) % 256, (255 - i * 13) % 256) for i in range(n)]
    rows = bytearray()
    for k in range(height):
        row = bytearray(stride(bits, width))
        for x in range(width):
            v = (k * 3 + x) % n
            if bits == 4:
                row[x // 2] |= v << 4 if x % 2 == 0 else v
            else:
                row[x] = v
        rows += row
    return bmp(width, height, bits, colours, bytes(rows))


def patched(data, at, fmt, value):
    data = bytearray(data)
    struct.pack_into(fmt, data, at, value)
    return bytes(data)


def mz(pages, last, image_bytes, tail=b""):
    head = bytearray(image_bytes)
    head[0:6] = b"MZ" + struct.pack("<HH", last, pages)
    return bytes(head) + tail


def elf(wide, big, tail=b""):
    """A small ELF with one segment and three sections, section table last."""
    e = ">" if big else "<"
    sections = [(0, 0, 0), (1, 0x100, 0x80), (8, 0x180, 0x1000), (3, 0x180, 0x20)]
    if wide:
        shoff = 0x200
        header = b"\x7fELF" + bytes((2, 2 if big else 1, 1)) + bytes(9)
        header += struct.pack(e + "HHIQQQIHHHHHH", 2, 62, 1, 0x400000, 64, shoff, 0, 64, 56, 1, 64,
                              len(sections), 3)
        program = struct.pack(e + "IIQQQQQQ", 1, 5, 0, 0x400000, 0x400000, 0x180, 0x180, 0x1000)
        table = b"".join(struct.pack(e + "IIQQQQIIQQ", 0, t, 0, 0, o, s, 0, 0, 1, 0)
                         for t, o, s in sections)
    else:
        shoff = 0x200
        header = b"\x7fELF" + bytes((1, 2 if big else 1, 1)) + bytes(9)
        header += struct.pack(e + "HHIIIIIHHHHHH", 2, 3, 1, 0x8048000, 52, shoff, 0, 52, 32, 1, 40,
                              len(sections), 3)
        program = struct.pack(e + "IIIIIIII", 1, 0, 0x8048000, 0x8048000, 0x180, 0x180, 5, 0x1000)
        table = b"".join(struct.pack(e + "IIIIIIIIII", 0, t, 0, 0, o, s, 0, 0, 1, 0)
                         for t, o, s in sections)
    body = bytearray(shoff)
    body[0:len(header)] = header
    body[len(header):len(header) + len(program)] = program
    return bytes(body) + table + tail


def pe(tail=b""):
    data = bytearray(0x400)
    data[0:6] = b"MZ" + struct.pack("<HH", 0x90, 3)
    struct.pack_into("<I", data, 0x3C, 0x80)
    data[0x80:0x84] = b"PE\0\0"
    struct.pack_into("<HHIIIHH", data, 0x84, 0x14C, 2, 0, 0, 0, 0xE0, 0x102)
    table = 0x98 + 0xE0
    for i, (raw_at, raw_bytes) in enumerate([(0x200, 0x100), (0x300, 0x100)]):
        struct.pack_into("<8sIIII", data, table + 40 * i, b".sect%d" % i, raw_bytes, 0x1000 * (i + 1),
                         raw_bytes, raw_at)
    return bytes(data) + tail


def main():
    suite, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    loads, ends = out / "load_picture", out / "image_end"
    for d in (loads, ends):
        shutil.rmtree(d, ignore_errors=True)
        d.mkdir(parents=True)

    if suite.is_dir():
        for f in sorted(suite.glob("[gqbx]/*.bmp")):
            shutil.copyfile(f, loads / f"suite-{f.parent.name}-{f.name}")

    seeds = {}
    for bits, width, height in ((4, 127, 64), (8, 127, 64), (8, 320, 200), (4, 9, 3), (8, 3, 2)):
        base = picture(bits, width, height)
        name = f"pal{bits}-{width}x{height}"
        offset = struct.unpack_from("<I", base, 10)[0]
        seeds[name] = base
        seeds[name + "-cut-in-header"] = base[:30]
        seeds[name + "-cut-in-colours"] = base[:54 + 10]
        seeds[name + "-cut-in-pixels"] = base[:offset + (len(base) - offset) // 2]
        seeds[name + "-pixels-past-end"] = patched(base, 10, "<I", len(base) + 100)
        seeds[name + "-pixels-and-size-past-end"] = patched(seeds[name + "-pixels-past-end"], 2, "<I",
                                                            len(base) + 100 + 64000)
        seeds[name + "-cut-in-pixels-size-4gib"] = patched(seeds[name + "-cut-in-pixels"], 2, "<I", 0xFFFFFFFF)
        seeds[name + "-size-4gib"] = patched(base, 2, "<I", 0xFFFFFFFF)
        seeds[name + "-size-65535"] = patched(base, 2, "<I", offset + 65535)
        seeds[name + "-size-65536"] = patched(base, 2, "<I", offset + 65536)
        seeds[name + "-size-negative"] = patched(base, 2, "<I", offset - 1)
        seeds[name + "-offset-below-header"] = patched(base, 10, "<I", 20)
        seeds[name + "-offset-300-colours"] = patched(base, 10, "<I", 54 + 4 * 300)
        seeds[name + "-offset-0"] = patched(base, 10, "<I", 0)
        seeds[name + "-negative-width"] = patched(base, 18, "<i", -width)
        seeds[name + "-huge-width"] = patched(base, 18, "<i", 0x7FFFFFFF)
        seeds[name + "-compressed"] = patched(base, 30, "<I", 2 if bits == 4 else 1)
        seeds[name + "-wide"] = patched(base, 18, "<i", 4000)
        seeds[name + "-tall"] = patched(base, 22, "<i", 0x7FFFFFFF)
        seeds[name + "-topdown"] = patched(base, 22, "<i", -height)
        for other in (1, 16, 24, 32):
            seeds[name + f"-bits-{other}"] = patched(base, 28, "<H", other)
    pal8 = seeds["pal8-127x64"]
    seeds["mz-22-160-pal8"] = mz(22, 160, 10912, pal8)
    seeds["mz-22-0-pal8"] = mz(22, 0, 11264, pal8)
    seeds["elf64-pal8"] = elf(True, False, pal8)
    seeds["elf32-pal4"] = elf(False, False, seeds["pal4-127x64"])
    seeds["pe-pal8"] = pe(pal8)
    seeds["mz-past-eof-pal8"] = mz(0xFFFF, 0, 64, pal8)
    seeds["elf64-sections-past-eof-pal8"] = patched(elf(True, False), 0x28, "<Q", 0x10000000) + pal8
    seeds["elf64-section-offset-past-eof-pal8"] = patched(elf(True, False), 0x200 + 64 + 24, "<Q", 0x100000) + pal8
    seeds["elf64-bss-huge-pal8"] = patched(elf(True, False), 0x200 + 128 + 32, "<Q", 2**64 - 1) + pal8
    for name, data in seeds.items():
        (loads / f"{name}.bmp").write_bytes(data)

    images = {
        "mz-22-160": mz(22, 160, 64),
        "mz-22-0": mz(22, 0, 64),
        "mz-cut": b"MZ\x01\x00",
        "pe": pe(),
        "pe-cut-in-sections": pe()[:0x98 + 0xE0 + 50],
        "elf64-le": elf(True, False),
        "elf64-be": elf(True, True),
        "elf32-le": elf(False, False),
        "elf32-be": elf(False, True),
        "elf64-cut-in-sections": elf(True, False)[:0x200 + 100],
        "elf64-extended-count": patched(elf(True, False), 0x3C, "<H", 0),
        "elf64-extended-count-huge": patched(patched(elf(True, False), 0x3C, "<H", 0), 0x200 + 32, "<Q",
                                             2**64 - 1),
        "elf64-program-count-in-section-0": patched(elf(True, False), 0x38, "<H", 0xFFFF),
        "elf64-sections-past-eof": patched(elf(True, False), 0x28, "<Q", 0x10000000),
        "elf64-section-count-huge": patched(elf(True, False), 0x3C, "<H", 0xFFFF),
        "elf64-section-entry-short": patched(elf(True, False), 0x3A, "<H", 10),
        "elf64-section-end-wraps": patched(elf(True, False), 0x200 + 64 + 24, "<Q", 2**64 - 16),
        "elf64-program-size-huge": patched(elf(True, False), 64 + 32, "<Q", 2**64 - 1),
        "elf32-program-past-eof": patched(elf(False, False), 0x1C, "<I", 0xFFFFFF00),
        "mz-past-eof": mz(0xFFFF, 0, 64),
        "mz-no-pages": mz(0, 100, 64),
        "pe-sections-past-eof": patched(pe(), 0x98 + 0xE0 + 20, "<I", 0xFFFFFF00),
        "pe-many-sections": patched(pe(), 0x86, "<H", 0xFFFF),
    }
    for name, data in images.items():
        (ends / name).write_bytes(data)
    kept_games(out / "kept_game")
    key_scripts(out / "key_script", out / "share_fragment")


def key_scripts(scripts_out, fragments_out):
    scripts = {
        "game": b"# A game played on the page; times are machine milliseconds.\n"
                b"1250.5 down Space\n1300.5 up Space\n4100 down GreyLeft\n4180.25 up GreyLeft\n9000 down Esc\n",
        "taps-bytes": b"\xef\xbb\xbf100 tap Left\n200 byte e0 4b\n200 byte E0 CB # same time\n300 tap LCtrl\n",
        "ctrl-alt-del": b"300 down LCtrl\n320 down LAlt\n340 down Del\n",
        "bad-key": b"100 tap Spacebar\n",
        "bad-time": b"-1 down Esc\n1e3 up Esc\n",
        "out-of-order": b"500 down Left\n100 up Left\n",
    }
    scripts_out.mkdir(parents=True, exist_ok=True)
    fragments_out.mkdir(parents=True, exist_ok=True)
    for name, text in scripts.items():
        (scripts_out / name).write_bytes(text)
        squeezer = zlib.compressobj(9, zlib.DEFLATED, -15)
        deflated = squeezer.compress(text) + squeezer.flush()
        stored = zlib.compressobj(0, zlib.DEFLATED, -15)
        raw = stored.compress(text) + stored.flush()
        link = base64.urlsafe_b64encode(deflated).rstrip(b"=")
        (fragments_out / (name + "-text")).write_bytes(b"\x00" + link)
        (fragments_out / (name + "-deflated")).write_bytes(b"\x01" + deflated)
        (fragments_out / (name + "-stored")).write_bytes(b"\x01" + raw)
        (fragments_out / (name + "-cut")).write_bytes(b"\x01" + deflated[:-2])
    bomb = zlib.compressobj(9, zlib.DEFLATED, -15)
    (fragments_out / "zeros").write_bytes(b"\x01" + bomb.compress(b"0" * (5 << 20)) + bomb.flush())


def keys_digest(keys):
    value = 0xCBF29CE484222325
    for byte in keys:
        value = ((value ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return b"%016x" % value


def kept_game(keys, best=42, end=7):
    head = b"# paddle13 kept game: play it with paddle13-headless --keys FILE or paddle13 --replay FILE\n"
    for word, value in ((b"best", b"%d" % best), (b"end", b"%d" % end), (b"length_ms", b"93211"),
                        (b"date", b"2027-01-05T01:11:02Z"), (b"build", b"1.0"), (b"number", b"17"),
                        (b"keys", keys_digest(keys))):
        head += b"# " + word + b" " + value + b"\n"
    return head + keys


def kept_games(out):
    keys = b"# paddle13 --record\n1500 tap Space\n2100 down Left\n2650.5 up Left\n9000 tap Esc\n"
    whole = kept_game(keys)
    games = {
        "whole": whole,
        "no-keys": kept_game(b""),
        "cut": whole[:-9],
        "edited": whole.replace(b"Left", b"Right"),
        "largest": kept_game(keys, 65535, 65535),
        "later-words": whole.replace(b"# keys", b"# level 3\n# keys"),
        "not-ours": keys,
    }
    out.mkdir(parents=True, exist_ok=True)
    for name, data in games.items():
        (out / name).write_bytes(data)


if __name__ == "__main__":
    main()
