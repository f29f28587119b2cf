#!/usr/bin/env python3
"""Makes a rendered or packed PNG smaller for shipping.

  finish_png.py IN OUT [--quantize] [--drawn-size W H]

--quantize     palette of at most 256 colours with alpha (pngquant), kept only when it stays
               close to the picture (pngquant's quality floor); else the picture is kept whole
--drawn-size   the picture was stored smaller than it is shown: a "drawn size" text chunk
               tells the game the size it is drawn at (it stretches it, filtered)
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
QUALITY = "85-100"  # pngquant's floor and target; below the floor the palette is not used


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def with_drawn_size(png, width, height):
    if not png.startswith(SIGNATURE) or png[12:16] != b"IHDR":
        sys.exit("finish_png: not a PNG")
    after_header = 8 + 8 + struct.unpack(">I", png[8:12])[0] + 4
    text = chunk(b"tEXt", b"drawn size\0" + ("%d %d" % (width, height)).encode())
    return png[:after_header] + text + png[after_header:]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("source")
    parser.add_argument("target")
    parser.add_argument("--quantize", action="store_true")
    parser.add_argument("--pngquant", default="pngquant")
    parser.add_argument("--drawn-size", nargs=2, type=int, metavar=("W", "H"))
    args = parser.parse_args()

    tmp = args.target + ".tmp"
    shutil.copyfile(args.source, tmp)
    if args.quantize:
        quantized = args.target + ".q.tmp"
        rc = subprocess.call([args.pngquant, "--quality=" + QUALITY, "--speed", "1", "--strip", "--force",
                              "--output", quantized, tmp])
        # 98: no smaller, 99: the palette would show; the picture is kept as it is then.
        if rc == 0 and os.path.getsize(quantized) < os.path.getsize(tmp):
            os.replace(quantized, tmp)
        elif rc not in (0, 98, 99):
            sys.exit("finish_png: pngquant failed on %s (%d)" % (args.source, rc))
        if os.path.exists(quantized):
            os.remove(quantized)
    if args.drawn_size:
        with open(tmp, "rb") as fh:
            png = fh.read()
        with open(tmp, "wb") as fh:
            fh.write(with_drawn_size(png, *args.drawn_size))
    os.replace(tmp, args.target)


if __name__ == "__main__":
    main()
