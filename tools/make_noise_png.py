#!/usr/bin/python3
"""Writes a PNG of noisy pixels that deflate cannot shrink much, so a
document that holds it is large enough for its FAT to span many sectors.

    make_noise_png.py OUT.png WIDTH HEIGHT SEED

Standard library only. The same arguments always give the same bytes.
"""
import random
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def noise_png(width, height, seed):
    rng = random.Random(seed)
    rows = []
    for y in range(height):
        # A soft colour band under the noise, so the picture is not pure static.
        base = (y * 255 // max(height - 1, 1), 96, 255 - y * 255 // max(height - 1, 1))
        row = bytearray([0])  # filter type 0 for every row
        for _ in range(width):
            n = rng.getrandbits(24)
            row += bytes(((base[0] + (n & 0x7F)) & 0xFF,
                          (base[1] + ((n >> 8) & 0x7F)) & 0xFF,
                          (base[2] + ((n >> 16) & 0x7F)) & 0xFF))
        rows.append(bytes(row))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    out, width, height, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    with open(out, "wb") as f:
        f.write(noise_png(width, height, seed))


if __name__ == "__main__":
    main()
