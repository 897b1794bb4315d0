#!/usr/bin/python3
"""Copies a sound .doc and damages its compound-file header the way the
repair undoes in a document written by LibreOffice: zeroed signature,
scrambled Byte Order, no Number of FAT Sectors, DIFAT[0] garbage, First
Mini FAT Sector Location ENDOFCHAIN, a wrong Number of Mini FAT Sectors
and a stray Number of DIFAT Sectors. The same input always gives the same
output.

The First Directory Sector Location is left alone on purpose: such files
keep a freed early copy of the root entry in sector 1, which the repair's
directory scan finds first, so a lost directory location is not restored.

    damage_sample.py SOUND.doc DAMAGED.doc
"""
import struct
import sys


def damage(header):
    h = bytearray(header)
    h[0x00:0x08] = bytes(8)                       # Header Signature
    h[0x1C:0x1E] = b"\x00\x00"                    # Byte Order
    struct.pack_into("<I", h, 0x2C, 0x00000000)   # Number of FAT Sectors
    struct.pack_into("<I", h, 0x3C, 0xFFFFFFFE)   # First Mini FAT Sector Location
    struct.pack_into("<I", h, 0x40, 0x00000007)   # Number of Mini FAT Sectors
    struct.pack_into("<I", h, 0x48, 0x00000003)   # Number of DIFAT Sectors
    struct.pack_into("<I", h, 0x4C, 0xDEADBEEF)   # DIFAT[0]
    return bytes(h)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    with open(sys.argv[2], "wb") as f:
        f.write(damage(data[:512]) + data[512:])


if __name__ == "__main__":
    main()
