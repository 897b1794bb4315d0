#!/usr/bin/python3
"""What salvadoc-repair brings back of real documents damaged beyond the header.

    salvage_damages.py TOOL [DOCUMENT...]
    salvage_damages.py TOOL --saves SALVADOC_CORPUS

Damages every document (by default tests/fixtures/*.doc and
tests/fixtures/intact/*.doc; with --saves, the documents our writer saves
several times in place, which SALVADOC_CORPUS writes, the streams of their
latest save the truth) in each way of the table below, runs TOOL over
it with --json, reads the output with olefile (an independent reader) and
prints, per damage: the documents it applied to, those that came back with
every stream whole, the streams whole of all streams, and the WordDocument
streams whole. A stream is whole when the output holds it byte for byte; a
stream found by its content may run on to the end of its last sector.
For a file cut short, the streams counted are those that lay wholly
before the cut; for a block zeroed, those that lay outside it. Needs
python3-olefile.
"""
import glob
import json
import os
import struct
import subprocess
import sys
import tempfile

import olefile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SECTOR = 512


class Document:
    """A sound document: its bytes, streams and where it keeps them."""

    def __init__(self, path):
        self.name = os.path.basename(path)
        with open(path, "rb") as f:
            self.data = f.read()
        ole = olefile.OleFileIO(path)
        self.streams = {"/".join(e): ole.openstream(e).read() for e in ole.listdir()}
        self.fat = list(ole.fat)
        self.minifat = list(ole.minifat) if ole.minifat is not None else self.read_minifat(ole)
        self.entries = [e for e in ole.direntries if e is not None]
        self.root_chain = self.chain(ole.root.isectStart)
        self.paths = {}
        for e in ole.listdir():
            sid = ole._find(e)
            self.paths["/".join(e)] = ole.direntries[sid]
        self.dir_chain = self.chain(ole.header.first_dir_sector if hasattr(ole, "header") else
                                    struct.unpack_from("<I", self.data, 0x30)[0])
        ole.close()

    @staticmethod
    def read_minifat(ole):
        ole.loadminifat()
        return list(ole.minifat)

    def chain(self, start):
        out = []
        while 0 <= start < len(self.fat) and len(out) <= len(self.fat):
            out.append(start)
            start = self.fat[start]
        return out

    def sectors_of(self, path):
        """The file sectors that hold the stream's bytes."""
        e = self.paths[path]
        if e.size == 0:
            return []
        if e.size < 4096:
            mini, sectors = [], []
            s = e.isectStart
            while 0 <= s < len(self.minifat) and len(mini) * 64 < e.size:
                mini.append(s)
                s = self.minifat[s]
            sectors = [self.root_chain[m * 64 // SECTOR] for m in mini if m * 64 // SECTOR < len(self.root_chain)]
        else:
            sectors = self.chain(e.isectStart)[:(e.size + SECTOR - 1) // SECTOR]
        return sectors

    def end_of(self, path):
        """Where the sector of the stream's last byte ends in the file."""
        return max((SECTOR + (s + 1) * SECTOR for s in self.sectors_of(path)), default=0)


def zero_sector(data, sector):
    data = bytearray(data)
    data[SECTOR + SECTOR * sector:2 * SECTOR + SECTOR * sector] = bytes(SECTOR)
    return bytes(data)


def set32(data, offset, value):
    data = bytearray(data)
    struct.pack_into("<I", data, offset, value)
    return bytes(data)


def entry_offset(doc, index):
    return SECTOR + SECTOR * doc.dir_chain[index // 4] + 128 * (index % 4)


def first_stream_entry(doc, fits):
    for i, e in enumerate(doc.entries):
        if e.entry_type == 2 and fits(e):
            return i, e
    return None, None


def damage_type(doc):
    i, e = first_stream_entry(doc, lambda e: e.name != "WordDocument")
    return None if e is None else set32(doc.data, entry_offset(doc, i) + 0x40, struct.unpack_from(
        "<I", doc.data, entry_offset(doc, i) + 0x40)[0] & 0xFF00FFFF | 0x00FF0000)


def damage_sibling(doc):
    for i, e in enumerate(doc.entries):
        if i and e.sid_left == 0xFFFFFFFF:
            return set32(doc.data, entry_offset(doc, i) + 0x44, 0x00FFFFF0)
    return None


def damage_child_loop(doc):
    for i, e in enumerate(doc.entries):
        if e.entry_type == 1 and e.sid_child != 0xFFFFFFFF:
            return set32(doc.data, entry_offset(doc, i) + 0x4C, 0)
    return None


def damage_minifat(doc, loop):
    start = struct.unpack_from("<I", doc.data, 0x3C)[0]
    if start >= len(doc.fat):
        return None
    if not loop:
        out = doc.data
        for s in doc.chain(start):
            out = zero_sector(out, s)
        return out
    i, e = first_stream_entry(doc, lambda e: 64 < e.size < 4096)
    if e is None or e.isectStart >= 128:
        return None
    return set32(doc.data, SECTOR + SECTOR * start + 4 * e.isectStart, e.isectStart)


def damage_big_loop(doc):
    i, e = first_stream_entry(doc, lambda e: e.size >= 4096 + 2 * SECTOR)
    if e is None:
        return None
    chain = doc.chain(e.isectStart)[:(e.size + SECTOR - 1) // SECTOR]
    fat_sectors = [s for s in struct.unpack_from("<109I", doc.data, 0x4C) if s < 0xFFFFFFFA]
    last = chain[-1]
    return set32(doc.data, SECTOR + SECTOR * fat_sectors[last // 128] + 4 * (last % 128), chain[0])


def block_at(doc):
    return (len(doc.data) // 2) // 4096 * 4096


def damage_block(doc):
    data = bytearray(doc.data)
    at = block_at(doc)
    data[at:at + 4096] = bytes(4096)
    return bytes(data)


DAMAGES = [
    ("cut at 90%", lambda d: d.data[:len(d.data) * 9 // 10]),
    ("cut at 60%", lambda d: d.data[:len(d.data) * 6 // 10]),
    ("last sector cut short", lambda d: d.data[:-100]),
    ("first FAT sector zeroed", lambda d: zero_sector(d.data, struct.unpack_from("<I", d.data, 0x4C)[0])),
    ("first directory sector zeroed", lambda d: zero_sector(d.data, struct.unpack_from("<I", d.data, 0x30)[0])),
    ("an entry of type 0xFF", damage_type),
    ("a sibling far outside", damage_sibling),
    ("a storage's child is the root", damage_child_loop),
    ("mini FAT zeroed", lambda d: damage_minifat(d, False)),
    ("a mini chain loops", lambda d: damage_minifat(d, True)),
    ("a big chain loops to its start", damage_big_loop),
    ("a 4 KiB block zeroed", damage_block),
    ("128 bytes in front", lambda d: b"X-Transfer: 1\r\n".ljust(128, b" ") + d.data),
    ("1000 bytes of junk after", lambda d: d.data + bytes(range(250)) * 4),
    ("header zeroed, cut at 90%", lambda d: bytes(512) + d.data[512:len(d.data) * 9 // 10]),
]


def whole(original, got, found):
    if got == original:
        return True
    return found and len(original) <= len(got) < len(original) + SECTOR and got[:len(original)] == original


def run(tool, doc, damaged, work):
    path = os.path.join(work, doc.name)
    with open(path, "wb") as f:
        f.write(damaged)
    args = ["--force", "--suffix", "_out", "--out", work, path]
    r = subprocess.run([tool, "--json"] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                       timeout=600)
    if r.returncode == 2:
        # A release before --json: the output is the line's first field.
        r = subprocess.run([tool] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=600)
        line = r.stdout.splitlines()[0] if r.stdout else ""
        report = {"output": None if ": failed: " in line else line.split(": ", 1)[0], "streams": []}
    else:
        report = json.loads(r.stdout.splitlines()[0]) if r.stdout else {"output": None, "streams": []}
    got = {}
    if report.get("output"):
        try:
            ole = olefile.OleFileIO(report["output"])
            for e in ole.listdir():
                try:
                    got["/".join(e)] = ole.openstream(e).read()
                except Exception:
                    pass
            ole.close()
        except Exception:
            pass
        os.remove(report["output"])
    found = {s["path"] for s in report.get("streams", []) if s.get("fate") == "found"}
    return got, found


def main():
    tool = sys.argv[1]
    if sys.argv[2:3] == ["--saves"]:
        with tempfile.TemporaryDirectory() as corpus:
            subprocess.run([sys.argv[3], "--no-large", corpus], stdout=subprocess.DEVNULL, check=True)
            table(tool, [Document(p) for p in sorted(glob.glob(os.path.join(corpus, "sound-*saved*.doc")))])
        return
    paths = sys.argv[2:] or sorted(glob.glob(os.path.join(ROOT, "tests", "fixtures", "*.doc")) +
                                   glob.glob(os.path.join(ROOT, "tests", "fixtures", "intact", "*.doc")))
    table(tool, [Document(p) for p in paths])


def table(tool, docs):
    print("%-32s %5s %11s %16s %13s" % ("damage", "files", "every whole", "streams whole", "WordDocument"))
    with tempfile.TemporaryDirectory() as work:
        for label, damage in DAMAGES:
            files = all_whole = streams = streams_whole = words = words_whole = 0
            for doc in docs:
                damaged = damage(doc)
                if damaged is None:
                    continue
                files += 1
                got, found = run(tool, doc, damaged, work)
                cut = len(damaged) if label.startswith(("cut", "last", "header zeroed")) else None
                counted = [p for p in doc.streams if cut is None or doc.end_of(p) <= cut]
                if damage is damage_block:
                    # What the zeroed block held is gone: the streams outside it count.
                    block = range(block_at(doc), block_at(doc) + 4096)
                    counted = [p for p in counted
                               if not any(SECTOR + SECTOR * x in block for x in doc.sectors_of(p))]
                ok = [p for p in counted if p in got and whole(doc.streams[p], got[p], p in found)]
                streams += len(counted)
                streams_whole += len(ok)
                all_whole += len(ok) == len(counted)
                if "WordDocument" in counted:
                    words += 1
                    words_whole += "WordDocument" in ok
            print("%-32s %5d %5d (%3d%%) %7d/%-5d %3d%% %5d/%-3d %3d%%" % (
                label, files, all_whole, 100 * all_whole // max(files, 1), streams_whole, streams,
                100 * streams_whole // max(streams, 1), words_whole, words, 100 * words_whole // max(words, 1)))


if __name__ == "__main__":
    main()
