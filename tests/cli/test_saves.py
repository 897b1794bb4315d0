#!/usr/bin/python3
"""salvadoc-repair on sound documents and on files that hold more than one
save: a file that opens as one save comes out byte for byte as it went in;
where an earlier save's structure lies beside the latest one's, the tool
brings back the latest and says "Repaired", or says what it brought back
(an earlier save, a save that may not be the latest) and exits with 1, or,
where several saves fit and nothing tells them apart, writes nothing.

A line ends in exactly "Repaired" only when the output is the document
whole: scripts may rely on it.

Run as: test_saves.py TOOL FIXTURE_DIR --corpus SALVADOC_CORPUS
"""
import glob
import os
import re
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_support as cs  # noqa: E402

EARLIER = re.compile(r"an earlier save was brought back; the latest changes are lost \((.+)\)$")
NOT_THE_LATEST = "header rebuilt from a save that may not be the latest: "


def sound_documents():
    """The LibreOffice fixtures and the real documents of public projects
    (tests/fixtures/intact, see its SOURCES.tsv)."""
    return sorted(glob.glob(os.path.join(cs.FIXTURES, "*.doc")) +
                  glob.glob(os.path.join(cs.FIXTURES, "intact", "*.doc")))


class SoundDocuments(cs.ToolTestCase):
    def test_every_sound_document_comes_out_as_it_went_in(self):
        documents = sound_documents()
        self.assertGreaterEqual(len(documents), 33)
        os.mkdir(self.path("out"))
        r = self.run_tool("--suffix", "", "--out", self.path("out"), *documents)
        self.assertEqual(0, r.returncode, r.stdout + r.stderr)
        said = dict(line.split(": ", 1) for line in r.stdout.splitlines())
        for document in documents:
            with self.subTest(document=os.path.basename(document)):
                out = self.path("out", os.path.basename(document))
                self.assertEqual("Repaired", said[out])
                self.assertEqual(cs.read_bytes(document), cs.read_bytes(out))


class Saves(cs.ToolTestCase):
    """Documents saved several times in place (salvadoc-corpus writes them
    as sound-saved-*.doc), the latest save's streams in the manifest."""

    @classmethod
    def setUpClass(cls):
        cls.corpus = tempfile.mkdtemp(prefix="salvadoc-saves-")
        entries = cs.write_corpus(cls.corpus, "--no-large")
        cls.latest = {e["variant"]: {s["path"]: s["sha256"] for s in e["streams"]}
                      for e in entries if e["kind"] == "sound"}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.corpus, True)

    def saved(self, variant, damage):
        """A copy of the saved document, damaged by damage(bytearray)."""
        data = bytearray(cs.read_bytes(os.path.join(self.corpus, "sound-%s.doc" % variant)))
        damage(data)
        os.makedirs(self.path("in"), exist_ok=True)
        path = self.path("in", variant + ".doc")
        cs.write_bytes(path, bytes(data))
        return path

    def streams(self, path):
        import hashlib
        return {p: hashlib.sha256(d).hexdigest() for p, d in cs.streams_of(cs.read_bytes(path)).items()}

    def test_the_latest_of_several_saves_comes_back_and_is_named(self):
        source = self.saved("saved-into-freed-sectors", lambda b: b.__setitem__(slice(0, 512), bytes(512)))
        r = self.run_tool("--explain", "--out", self.work, source)
        self.assertEqual(0, r.returncode, r.stdout + r.stderr)
        lines = r.stdout.splitlines()
        out = self.path("saved-into-freed-sectors_repaired.doc")
        self.assertEqual("%s: Repaired" % out, lines[0])
        self.assertEqual(self.latest["saved-into-freed-sectors"], self.streams(out))
        chosen = [line for line in lines if line.startswith("  save: ")]
        self.assertEqual(1, len(chosen), r.stdout)
        self.assertRegex(chosen[0], r"^  save: of 3 whose structure opens \(directories at sectors \d+, \d+, \d+\), "
                                    r"the latest: its root entry was modified last \(2024-03-01 ")

    def test_an_earlier_save_is_said_to_be_one(self):
        # The latest save's directory lost; the header still names it.
        def lose_the_latest_directory(b):
            directory = cs.get32(b, 0x30)
            b[512 * (directory + 1):512 * (directory + 2)] = bytes(512)
        source = self.saved("saved-at-the-end", lose_the_latest_directory)
        r = self.run_tool("--explain", "--out", self.work, source)
        self.assertEqual(1, r.returncode, r.stdout + r.stderr)
        lines = r.stdout.splitlines()
        out = self.path("saved-at-the-end_repaired.doc")
        line = lines[0].split(": ", 1)
        self.assertEqual(out, line[0])
        self.assertRegex(line[1], EARLIER)
        self.assertIn("  save: an earlier one; " + EARLIER.match(line[1]).group(1), lines)
        # It opens whole, as the save before the latest.
        got = self.streams(out)
        self.assertEqual(set(self.latest["saved-at-the-end"]), set(got))
        self.assertNotEqual(self.latest["saved-at-the-end"], got)

    def test_the_latest_save_whole_in_content_is_kept_over_an_earlier_one(self):
        # An entry's type byte gone bad in the latest save's directory: an
        # earlier save opens as it is, but the latest, its entry mended,
        # comes back with every stream whole, and is what is written.
        def break_an_entrys_type(b):
            directory = cs.get32(b, 0x30)
            b[512 * (directory + 1) + 128 + 0x42] = 0xFF
        source = self.saved("saved-at-the-end", break_an_entrys_type)
        r = self.run_tool("--explain", "--out", self.work, source)
        self.assertEqual(1, r.returncode, r.stdout + r.stderr)
        out = self.path("saved-at-the-end_repaired.doc")
        lines = r.stdout.splitlines()
        self.assertEqual("%s: salvaged: 6 of 6 streams whole, but the directory had to be mended (see --explain)"
                         % out, lines[0])
        self.assertIn("  salvage: the save the header names came back whole in content, in place of the earlier one",
                      lines)
        self.assertEqual(self.latest["saved-at-the-end"], self.streams(out))

    def test_saves_nothing_tells_apart_are_not_written(self):
        # No root entry's time, no header: three saves open alike.
        source = self.saved("unstamped-saved-at-the-end", lambda b: b.__setitem__(slice(0, 512), bytes(512)))
        r = self.run_tool("--out", self.work, source)
        self.assertEqual(1, r.returncode, r.stdout + r.stderr)
        self.assertRegex(r.stdout.strip(), r"^%s: failed: 3 saves fit \(directories at sectors \d+, \d+, \d+\) and "
                                           r"nothing tells which is the latest \(.+\); nothing was written$"
                         % re.escape(source))
        self.assertFalse(os.path.exists(self.path("unstamped-saved-at-the-end_repaired.doc")))

    def test_a_save_beside_another_documents_directory_may_not_be_the_latest(self):
        # Another document appended, and the header lost: its directory
        # could be a later save's.
        source = self.path("appended.doc")
        letter = cs.read_bytes(cs.fixture("letter.doc"))
        cs.write_bytes(source, bytes(512) + letter[512:] + cs.read_bytes(cs.fixture("report.doc")))
        r = self.run_tool("--out", self.work, source)
        self.assertEqual(1, r.returncode, r.stdout + r.stderr)
        out = self.path("appended_repaired.doc")
        self.assertRegex(r.stdout.strip(), r"^%s: %sthe directory at sector \d+ is another save's, and nothing "
                                           r"tells whether it is earlier$" % (re.escape(out), re.escape(NOT_THE_LATEST)))
        self.assertEqual(cs.streams_of(letter), cs.streams_of(cs.read_bytes(out)))


if __name__ == "__main__":
    cs.main()
