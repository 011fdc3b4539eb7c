#!/usr/bin/env python3
"""A file of the site as the page downloads it: zlib's format, deflated by
zopfli where it is installed (some 10 % smaller than gzip -9 makes it, which
is what a server's compression cannot add back) and by zlib's best level
otherwise. The page inflates it with the browser's DecompressionStream.
  deflate_file.py IN OUT"""
import shutil
import subprocess
import sys
import zlib

source, target = sys.argv[1], sys.argv[2]
zopfli = shutil.which("zopfli")
if zopfli:
    with open(target, "wb") as out:
        subprocess.run([zopfli, "--zlib", "--i100", "-c", source], stdout=out, check=True)
else:
    with open(source, "rb") as f:
        data = zlib.compress(f.read(), 9)
    with open(target, "wb") as out:
        out.write(data)
