#!/usr/bin/python3
"""salvadoc-repair --text: the document's words beside the output, from a
sound file, from what the salvage left and from a file beyond it; what the
report line, --json and --check say; never over a file without --force."""
import json
import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_support as cs  # noqa: E402
from cli_support import ToolTestCase  # noqa: E402

SECTOR = 512


def reference_words(name):
    with open(os.path.join(cs.FIXTURES, "texts", name), encoding="utf-8-sig") as f:
        return f.read().split()


def read_text(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


class Text(ToolTestCase):
    def test_a_sound_document_gives_the_reference_words(self):
        self.copy_fixture("report.doc")
        r = self.run_tool("--text", "--json", "in/report.doc")
        self.assertEqual(0, r.returncode, r.stderr)
        report = json.loads(r.stdout)
        text = read_text(self.path("report_repaired.txt"))
        self.assertEqual(reference_words("report.txt"), text.split())
        self.assertEqual({"path": "report_repaired.txt", "characters": len(text),
                          "from": "text from the piece table", "reason": None}, report["text"])
        self.assertTrue(os.path.exists(self.path("report_repaired.doc")))

    def test_the_report_line_names_the_text(self):
        self.copy_fixture("letter.doc")
        os.mkdir(self.path("out"))
        r = self.run_tool("--text", "--out", "out", "in/letter.doc")
        characters = len(read_text(self.path("out", "letter_repaired.txt")))
        self.assertEqual("out/letter_repaired.doc: Repaired (text: out/letter_repaired.txt, %d characters, "
                         "text from the piece table)\n" % characters, r.stdout)

    def test_a_file_beyond_the_salvage_gives_its_text_from_its_sectors(self):
        # The document stream's bytes alone, behind a header of zeros: no
        # compound file, no directory, no FAT.
        import olefile
        with olefile.OleFileIO(cs.fixture("letter.doc")) as ole:
            document = ole.openstream("WordDocument").read()
        cs.write_bytes(self.path("lost.doc"), bytes(SECTOR) + document)
        r = self.run_tool("--text", "--json", "lost.doc")
        report = json.loads(r.stdout)
        # The salvage may find the stream by its content, else the scan does.
        self.assertIn(report["text"]["from"], ["text found by scanning sectors",
                                               "text from the text range; formatting marks may show"])
        self.assertEqual(reference_words("letter.txt"), read_text(self.path("lost_repaired.txt")).split())

    def test_a_document_with_no_text_left_says_why_and_writes_none(self):
        cs.write_bytes(self.path("noise.doc"), bytes(range(256)) * 40)
        r = self.run_tool("--text", "noise.doc")
        self.assertIn(" (no text: ", r.stdout)
        self.assertFalse(os.path.exists(self.path("noise_repaired.txt")))

    def test_check_with_text_prints_and_writes_nothing_more(self):
        self.copy_fixture("letter.doc")
        plain = self.run_tool("--check", "in/letter.doc")
        with_text = self.run_tool("--check", "--text", "in/letter.doc")
        self.assertEqual(plain.stdout, with_text.stdout)
        self.assertEqual(["in", "tmp"], sorted(os.listdir(self.work)))
        self.assertEqual(["letter.doc"], os.listdir(self.path("in")))

    def test_an_existing_text_is_kept_unless_forced(self):
        self.copy_fixture("letter.doc")
        cs.write_bytes(self.path("letter_repaired.txt"), b"mine")
        r = self.run_tool("--text", "in/letter.doc")
        self.assertIn("(no text: output exists (letter_repaired.txt; --force replaces it))", r.stdout)
        self.assertEqual(b"mine", cs.read_bytes(self.path("letter_repaired.txt")))
        self.run_tool("--text", "--force", "in/letter.doc")
        self.assertEqual(reference_words("letter.txt"), read_text(self.path("letter_repaired.txt")).split())

    def test_a_text_never_replaces_an_input(self):
        # With an empty suffix the text of notes.doc would be notes.txt,
        # another input of the run.
        self.copy_fixture("letter.doc", "notes.doc")
        cs.write_bytes(self.path("in", "notes.txt"), b"an input")
        r = self.run_tool("--text", "--force", "--suffix", "", "--out", "in", "in/notes.doc", "in/notes.txt")
        self.assertIn("no text: output would replace another input", r.stdout)
        self.assertEqual(b"an input", cs.read_bytes(self.path("in", "notes.txt")))


if __name__ == "__main__":
    cs.main()
