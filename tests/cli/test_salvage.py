#!/usr/bin/python3
"""salvadoc-repair on files damaged beyond the header: the real damaged
files of tests/fixtures/damaged (see its SOURCES.tsv) come back as files
that open, holding every stream a tolerant reader (olefile) gets from the
damaged file; a salvaged file is reported as such, with its streams, in
words and in --json, and fails the run; a file the rebuild brings back
whole is never salvaged.

Run as: test_salvage.py TOOL FIXTURE_DIR
"""
import json
import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_support as cs  # noqa: E402
import olefile  # noqa: E402


def readable_streams(path):
    """What olefile reads from a file, stream by stream (paths joined by
    "/"); the streams it cannot read are left out. None when it cannot open
    the file at all."""
    try:
        ole = olefile.OleFileIO(path)
    except Exception:  # olefile raises plain exceptions of several kinds
        return None
    streams = {}
    for entry in ole.listdir():
        try:
            streams["/".join(entry)] = ole.openstream(entry).read()
        except Exception:
            pass
    ole.close()
    return streams


def damaged_fixtures():
    folder = cs.fixture("damaged")
    return sorted(os.path.join(folder, n) for n in os.listdir(folder) if n not in ("SOURCES.tsv", "README.md"))


class RealDamagedFiles(cs.ToolTestCase):
    def test_each_comes_back_with_what_a_tolerant_reader_gets(self):
        for source in damaged_fixtures():
            with self.subTest(file=os.path.basename(source)):
                r = self.run_tool("--json", "--out", self.work, source)
                report = json.loads(r.stdout)
                self.assertIn(report["verdict"], ("repaired", "salvaged"), report["reason"])
                out = report["output"]
                # The kind of file is kept: a spreadsheet stays one.
                self.assertEqual(os.path.splitext(source)[1], os.path.splitext(out)[1])
                got = readable_streams(out)
                self.assertIsNotNone(got, "olefile cannot read the output")
                # Every byte the tolerant reader gets is there (a stream of
                # which nothing can be read is left out, not written empty).
                before = readable_streams(source) or {}
                for path, data in before.items():
                    if data:
                        self.assertIn(path, list(got))
                        self.assertTrue(data == got[path], "%s differs" % path)
                self.assertEqual(sorted(s["path"] for s in report["streams"] if s["fate"] != "lost"), sorted(got))


def report_with_its_root_sector_zeroed(test):
    """report.doc with the first sector of its directory zeroed: the root
    and three entries gone."""
    source = test.copy_fixture("report.doc")
    data = bytearray(cs.read_bytes(source))
    first = struct.unpack_from("<I", data, 0x30)[0]
    data[512 + 512 * first:1024 + 512 * first] = bytes(512)
    cs.write_bytes(source, bytes(data))
    return source


class SalvageReport(cs.ToolTestCase):
    def test_a_salvaged_file_is_said_to_be_and_fails_the_run(self):
        source = report_with_its_root_sector_zeroed(self)
        r = self.run_tool("--explain", "--out", self.work, source)
        self.assertEqual(1, r.returncode)
        lines = r.stdout.splitlines()
        out = self.path("report_repaired.doc")
        self.assertTrue(lines[0].startswith(out + ": salvaged: "), lines[0])
        # The table stream's entry was in the sector: found by its content,
        # it runs to the end of its last sector.
        self.assertIn("  stream 1Table: found by its content (its entry is lost; found at sector ", r.stdout)
        original = readable_streams(cs.fixture("report.doc"))
        got = readable_streams(out)
        self.assertEqual(original["WordDocument"], got["WordDocument"])
        self.assertEqual(original["1Table"], got["1Table"][:len(original["1Table"])])

    def test_json_says_what_became_of_each_file_and_stream(self):
        damaged = report_with_its_root_sector_zeroed(self)
        sound = self.copy_fixture("letter.doc")
        missing = self.path("in", "missing.doc")
        r = self.run_tool("--json", "--out", self.work, damaged, sound, missing)
        self.assertEqual(1, r.returncode)
        reports = [json.loads(line) for line in r.stdout.splitlines()]
        self.assertEqual([damaged, sound, missing], [x["file"] for x in reports])
        self.assertEqual(["salvaged", "repaired", "failed"], [x["verdict"] for x in reports])
        self.assertEqual([self.path("report_repaired.doc"), self.path("letter_repaired.doc"), None],
                         [x["output"] for x in reports])
        self.assertIsNone(reports[1]["reason"])
        self.assertIn("cannot open", reports[2]["reason"])
        fates = {s["path"]: s["fate"] for s in reports[0]["streams"]}
        self.assertEqual("whole", fates["WordDocument"])
        self.assertEqual("found", fates["1Table"])
        self.assertTrue(all(s["fate"] == "whole" and s["kept"] == s["size"] for s in reports[1]["streams"]))
        self.assertEqual(sorted(readable_streams(sound)), sorted(s["path"] for s in reports[1]["streams"]))

    def test_json_names_any_file_so_that_a_script_finds_it(self):
        name = b"caf\xe9 \"quoted\"\n.doc"
        source = os.path.join(os.fsencode(self.work), name)
        with open(source, "wb") as f:
            f.write(cs.read_bytes(cs.fixture("letter.doc")))
        r = self.run_tool("--json", "--check", os.fsdecode(source))
        self.assertEqual(0, r.returncode, r.stderr)
        self.assertEqual(1, len(r.stdout.splitlines()))
        report = json.loads(r.stdout)
        self.assertEqual(source, os.fsencode(report["file"]))
        self.assertEqual("opens", report["verdict"])

    def test_a_file_the_rebuild_brings_back_whole_is_not_salvaged(self):
        # Only the header is damaged: the rebuild gives the document back,
        # byte for byte after the header.
        source = self.copy_fixture("report.doc")
        data = bytearray(cs.read_bytes(source))
        data[0x2C:0x30] = bytes(4)
        cs.write_bytes(source, bytes(data))
        r = self.run_tool("--out", self.work, source)
        self.assertEqual("%s: Repaired\n" % self.path("report_repaired.doc"), r.stdout)
        self.assertEqual(data[512:], cs.read_bytes(self.path("report_repaired.doc"))[512:])


if __name__ == "__main__":
    cs.main()
