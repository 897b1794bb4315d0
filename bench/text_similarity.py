#!/usr/bin/python3
"""How close salvadoc-repair --text comes to the reference texts.

    text_similarity.py TOOL

For every document with a reference text (tests/fixtures/texts/, made by
tools/make_reference_texts.sh), runs TOOL --text on the sound document and
on it damaged in each way of the table below, and prints per document the
similarity of the text's words to the reference's (difflib's ratio over
words) and where the text came from. For a damage, the text is compared
with the sound document's own text, and only where the damage left the text
in the file: the document stream's bytes up to its text's end lie in one
run before a cut, or anywhere for a zeroed directory or container. Ends with
the share of sound documents at 0.98 or more and of damaged ones at 0.95
or more. Needs python3-olefile.
"""
import difflib
import glob
import json
import os
import struct
import subprocess
import sys
import tempfile

import olefile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
FIXTURES = os.path.join(ROOT, "tests", "fixtures")
SECTOR = 512


def ratio(a, b):
    return difflib.SequenceMatcher(None, a.split(), b.split(), autojunk=False).ratio()


def run_text(tool, data, work):
    path = os.path.join(work, "doc.doc")
    with open(path, "wb") as f:
        f.write(data)
    for name in os.listdir(work):
        if name != "doc.doc":
            os.remove(os.path.join(work, name))
    r = subprocess.run([tool, "--text", "--json", "--force", "--out", work, path], capture_output=True, text=True)
    report = json.loads(r.stdout)
    text = report.get("text") or {}
    if not text.get("path"):
        return "", "no text: %s" % text.get("reason")
    with open(text["path"], encoding="utf-8") as f:
        return f.read(), text["from"]


def directory_sectors(data):
    fat = []
    for i in range(109):
        s = struct.unpack_from("<I", data, 0x4C + 4 * i)[0]
        if s < 0xFFFFFFFA and (s + 2) * SECTOR <= len(data):
            fat += struct.unpack_from("<128I", data, (s + 1) * SECTOR)
    chain, s = [], struct.unpack_from("<I", data, 0x30)[0]
    while s < len(fat) and len(chain) <= len(fat):
        chain.append(s)
        s = fat[s]
    return chain


def fat_sectors(data):
    out = []
    for i in range(109):
        s = struct.unpack_from("<I", data, 0x4C + 4 * i)[0]
        if s < 0xFFFFFFFA and (s + 2) * SECTOR <= len(data):
            out.append(s)
    return out


def zero(data, sectors, header=False):
    b = bytearray(data)
    for s in sectors:
        b[(s + 1) * SECTOR:(s + 2) * SECTOR] = bytes(SECTOR)
    if header:
        b[:SECTOR] = bytes(SECTOR)
    return bytes(b)


def text_end_in_file(data, doc):
    """Where the document stream's bytes up to its text's end end in the file, or None."""
    fc_min, fc_mac = struct.unpack_from("<II", doc, 0x18)
    if fc_mac > len(doc) or fc_mac <= fc_min:
        return None
    at = data.find(doc[:fc_mac])
    return None if at < 0 else at + fc_mac


DAMAGES = [
    ("cut at 90%", lambda d, doc: d[:len(d) * 9 // 10 - 100]),
    ("cut at 60%", lambda d, doc: d[:len(d) * 6 // 10 - 100]),
    ("directory zeroed", lambda d, doc: zero(d, directory_sectors(d))),
    ("header, FAT, directory zeroed", lambda d, doc: zero(d, directory_sectors(d) + fat_sectors(d), True)),
]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    tool = os.path.abspath(sys.argv[1])
    docs = sorted(glob.glob(os.path.join(FIXTURES, "*.doc")) + glob.glob(os.path.join(FIXTURES, "intact", "*.doc")))
    sound_ok = sound_all = damaged_ok = damaged_all = 0
    below = []
    with tempfile.TemporaryDirectory() as work:
        print("%-48s %6s  %s" % ("document", "ratio", "from"))
        sound = {}
        for path in docs:
            name = os.path.basename(path)[:-4]
            with open(os.path.join(FIXTURES, "texts", name + ".txt"), encoding="utf-8-sig") as f:
                reference = f.read()
            with open(path, "rb") as f:
                data = f.read()
            text, origin = run_text(tool, data, work)
            sound[path] = (data, text)
            r = ratio(reference, text)
            sound_all += 1
            sound_ok += r >= 0.98
            if r < 0.98:
                below.append((name, "sound", r))
            print("%-48s %6.3f  %s" % (name[:48], r, origin))
        for label, damage in DAMAGES:
            print("\n%s:" % label)
            for path in docs:
                name = os.path.basename(path)[:-4]
                data, want = sound[path]
                if len(want.split()) < 5:
                    continue
                with olefile.OleFileIO(path) as ole:
                    doc = ole.openstream(ole.listdir()[[("/".join(e)).lower() for e in ole.listdir()]
                                                        .index("worddocument")]).read()
                damaged = damage(data, doc)
                end = text_end_in_file(damaged, doc)
                if end is None or end > len(damaged):
                    continue
                text, origin = run_text(tool, damaged, work)
                r = ratio(want, text)
                damaged_all += 1
                damaged_ok += r >= 0.95
                if r < 0.95:
                    below.append((name, label, r))
                print("  %-46s %6.3f  %s" % (name[:46], r, origin))
    print("\nsound documents at 0.98 or more: %d of %d (%.0f%%)" % (sound_ok, sound_all, 100.0 * sound_ok / sound_all))
    print("damaged documents at 0.95 or more: %d of %d (%.0f%%)" %
          (damaged_ok, damaged_all, 100.0 * damaged_ok / max(damaged_all, 1)))
    for name, what, r in below:
        print("below the goal: %s (%s) %.3f" % (name, what, r))


if __name__ == "__main__":
    main()
