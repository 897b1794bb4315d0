#!/usr/bin/env python3
"""Converts the window tests' captures (uncompressed 24- or 32-bit BMP) to PNG.

    bmp_to_png.py IN.bmp OUT.png

The PNG is written the same way every time (no time stamp, fixed
compression), so a capture whose pixels did not change gives the same file
and leaves git's copy alone.
"""
import struct
import sys
import zlib


def read_bmp(data):
    """Returns (width, height, rows), rows top first, each as RGB bytes."""
    if data[:2] != b"BM":
        raise ValueError("not a BMP file")
    pixel_offset = struct.unpack_from("<I", data, 10)[0]
    header_size, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    if header_size < 40 or planes != 1:
        raise ValueError("unsupported BMP header")
    if bits not in (24, 32) or compression not in (0, 3):
        raise ValueError("only uncompressed 24- and 32-bit BMP files are read (%d bits, compression %d)"
                         % (bits, compression))
    bottom_up = height > 0
    height = abs(height)
    step = bits // 8
    stride = (width * step + 3) & ~3
    if pixel_offset + stride * height > len(data):
        raise ValueError("BMP file cut short")
    rows = []
    for y in range(height):
        stored = height - 1 - y if bottom_up else y
        start = pixel_offset + stored * stride
        line = data[start:start + width * step]
        rgb = bytearray(width * 3)
        # BMP keeps blue, green, red (and a spare byte at 32 bits).
        rgb[0::3] = line[2::step]
        rgb[1::3] = line[1::step]
        rgb[2::3] = line[0::step]
        rows.append(bytes(rgb))
    return width, height, rows


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def write_png(width, height, rows):
    raw = b"".join(b"\x00" + row for row in rows)   # filter type 0 on every row
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)   # 8-bit RGB
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(raw, 9))
            + png_chunk(b"IEND", b""))


def convert(bmp_path, png_path):
    with open(bmp_path, "rb") as f:
        width, height, rows = read_bmp(f.read())
    png = write_png(width, height, rows)
    with open(png_path, "wb") as f:
        f.write(png)
    return width, height


def main(argv):
    if len(argv) != 3:
        print("usage: bmp_to_png.py IN.bmp OUT.png", file=sys.stderr)
        return 2
    try:
        width, height = convert(argv[1], argv[2])
    except (OSError, ValueError) as e:
        print("bmp_to_png.py: %s: %s" % (argv[1], e), file=sys.stderr)
        return 1
    print("%s: %d x %d" % (argv[2], width, height))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
