#!/usr/bin/python3
"""salvadoc-repair as a program: output naming, what it prints, exit
status, refusing and replacing outputs, and keeping the input and the
temporary folder clean."""
import os
import resource
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_support as cs  # noqa: E402
from cli_support import ToolTestCase  # noqa: E402


class Naming(ToolTestCase):
    CASES = [
        # input name, suffix option (None: the default), expected output name
        ("letter.doc", None, "letter_repaired.doc"),
        ("q3.report.final.doc", "_r", "q3.report.final_r.doc"),
        ("README", "_r", "README_r.doc"),
        # The input's kind is kept: the desktop opens the output as it
        # opens the input.
        ("LETTER.DOC", "_r", "LETTER_r.DOC"),
        ("budget.xls", None, "budget_repaired.xls"),
        ("notes.txt", "", "notes.txt"),
        ("draft.", "_r", "draft_r.doc"),
        ("my letter.doc", "-fixed", "my letter-fixed.doc"),
    ]

    def test_output_names(self):
        for i, (name, suffix, expected) in enumerate(self.CASES):
            with self.subTest(name=name, suffix=suffix):
                source = self.copy_fixture("letter.doc", name)
                out = self.path("out-%d" % i)
                os.mkdir(out)
                args = ["--out", out] + (["--suffix", suffix] if suffix is not None else []) + [source]
                r = self.run_tool(*args)
                self.assertEqual(0, r.returncode, r.stdout + r.stderr)
                self.assertEqual("%s: Repaired\n" % os.path.join(out, expected), r.stdout)
                self.assertEqual([expected], os.listdir(out))

    def test_default_folder_is_the_current_one(self):
        source = self.copy_fixture("letter.doc")
        os.mkdir(self.path("cwd"))
        r = self.run_tool(source, cwd=self.path("cwd"))
        self.assertEqual(0, r.returncode, r.stderr)
        self.assertEqual("letter_repaired.doc: Repaired\n", r.stdout)
        self.assertTrue(os.path.isfile(self.path("cwd", "letter_repaired.doc")))

    def test_suffix_with_a_separator_is_refused(self):
        source = self.copy_fixture("letter.doc")
        r = self.run_tool("--suffix", "/../escape", source)
        self.assertEqual(2, r.returncode)
        self.assertEqual("", r.stdout)
        self.assertIn("separator", r.stderr)


class InputAndOutputs(ToolTestCase):
    def test_input_is_unchanged_byte_for_byte(self):
        self.repair_sample_keeping_input("--out", self.work)

    def test_existing_output_is_refused_and_force_replaces_it(self):
        source = self.copy_fixture("letter.doc")
        existing = self.path("letter_repaired.doc")
        cs.write_bytes(existing, b"keep me")
        r = self.run_tool("--out", self.work, source)
        self.assertEqual(1, r.returncode)
        self.assertTrue(r.stdout.startswith("%s: failed: output exists" % source), r.stdout)
        self.assertEqual(b"keep me", cs.read_bytes(existing))

        r = self.run_tool("--force", "--out", self.work, source)
        self.assertEqual(0, r.returncode, r.stdout + r.stderr)
        self.assertEqual("%s: Repaired\n" % existing, r.stdout)
        self.assertEqual(cs.read_bytes(source)[512:], cs.read_bytes(existing)[512:])

    def test_force_never_puts_the_output_over_the_input(self):
        # With an empty suffix letter.doc's output name is letter.doc itself.
        source = self.copy_fixture("letter.doc")
        before = cs.read_bytes(source)
        r = self.run_tool("--force", "--suffix", "", "--out", os.path.dirname(source), source)
        self.assertEqual(1, r.returncode)
        self.assertIn("failed: output would replace the input", r.stdout)
        self.assertEqual(before, cs.read_bytes(source))

    def test_force_never_puts_an_output_over_another_input(self):
        # With the suffix "_b" a.txt's output name is a_b.txt, the second input.
        first = self.copy_fixture("letter.doc", "a.txt")
        second = self.copy_fixture("report.doc", "a_b.txt")
        before = cs.read_bytes(second)
        r = self.run_tool("--force", "--suffix", "_b", "--out", os.path.dirname(first), first, second)
        self.assertEqual(1, r.returncode)
        self.assertIn("%s: failed: output would replace another input" % first, r.stdout)
        self.assertEqual(before, cs.read_bytes(second))

    def test_missing_input_is_reported_and_the_others_go_on(self):
        first = self.copy_fixture("letter.doc")
        third = self.copy_fixture("report.doc")
        r = self.run_tool("--out", self.work, first, "missing.doc", third)
        self.assertEqual(1, r.returncode)
        self.assertEqual([
            "%s: Repaired" % self.path("letter_repaired.doc"),
            "missing.doc: failed: cannot open (No such file or directory)",
            "%s: Repaired" % self.path("report_repaired.doc"),
        ], r.stdout.splitlines())

    def test_short_file_comes_out_as_a_header(self):
        # Nothing in it fits a compound file: the classic repair gives it a
        # full header all the same, and the tool says it still does not open.
        source = self.path("tiny.doc")
        cs.write_bytes(source, b"not a document")
        r = self.run_tool("--out", self.work, source)
        self.assertEqual(1, r.returncode, r.stdout)
        self.assertEqual("%s: header rebuilt, but the file does not read as a compound file: " %
                         self.path("tiny_repaired.doc"), r.stdout[:r.stdout.index("file: ") + 6])
        out = cs.read_bytes(self.path("tiny_repaired.doc"))
        self.assertEqual(512, len(out))
        self.assertEqual(bytes.fromhex("D0CF11E0A1B11AE1"), out[:8])


class TemporaryFolder(ToolTestCase):
    """tearDown checks TMPDIR is empty after each of these."""

    def test_copy_cannot_be_written(self):
        # A file-size limit below the input's size makes the copy fail.
        source = self.copy_fixture("report.doc")

        def limit():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (65536, 65536))
        r = self.run_tool("--out", self.work, source, preexec_fn=limit)
        self.assertEqual(1, r.returncode)
        self.assertEqual("%s: failed: cannot copy (File too large)\n" % source, r.stdout)

    def test_repair_write_refused(self):
        # A 100-byte input copies under a 200-byte limit, but the engine's
        # 512-byte header write then fails inside the repair: its file
        # exception is caught and the file reported, not the program ended.
        source = self.path("short.doc")
        cs.write_bytes(source, b"x" * 100)
        after = self.copy_fixture("letter.doc")

        def limit():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (200, 200))
        os.mkdir(self.path("out"))
        r = self.run_tool("--out", self.path("out"), source, after, preexec_fn=limit)
        self.assertEqual(1, r.returncode)
        lines = r.stdout.splitlines()
        self.assertEqual("%s: failed: read or write error while repairing (File too large)" % source, lines[0])
        self.assertTrue(lines[1].startswith("%s: failed: cannot copy" % after), lines[1])
        self.assertEqual([], os.listdir(self.path("out")))

    def test_move_across_file_systems(self):
        other = self.folder_on_another_file_system()
        source = self.copy_fixture("picture.doc")
        existing = self.path("picture_repaired.doc")
        for args, rc in ((["--out", self.work, source], 0),
                         (["--out", self.work, source], 1),
                         (["--force", "--out", self.work, source], 0)):
            r = self.run_tool(*args, tmpdir=other)
            self.assertEqual(rc, r.returncode, r.stdout)
            self.assertEqual([], os.listdir(other))
        self.assertEqual(cs.read_bytes(source)[512:], cs.read_bytes(existing)[512:])
        self.assertEqual(["in", "picture_repaired.doc", "tmp"], sorted(os.listdir(self.work)))


class CommandLine(ToolTestCase):
    def test_exit_status(self):
        good = self.copy_fixture("letter.doc")
        cases = [
            (["--out", self.path("o1"), good], 0),
            (["--out", self.path("o2"), good, self.path("missing.doc")], 1),
            (["--out", self.path("o3"), self.path("missing.doc")], 1),
            ([], 2),
            (["--force"], 2),
            (["--bogus", good], 2),
            (["--out"], 2),
            ([good, "--suffix"], 2),
            (["--check", "--classic", good], 2),
            (["--classic", "--check", good], 2),
            (["--check", good], 0),
            (["--check", good, self.path("missing.doc")], 1),
        ]
        self.assert_exit_statuses(cases)

    def test_help(self):
        r = self.run_tool("--help")
        self.assertEqual(0, r.returncode)
        # The GNU form of the first line, which help2man reads as the synopsis.
        self.assertTrue(r.stdout.startswith("Usage: salvadoc-repair [--classic | --check] [OPTION]... FILE...\n"),
                        r.stdout)
        for option in ("--classic", "--check", "--suffix TEXT", "--out DIR", "--force", "--explain", "--help",
                       "--version", "Repaired", "does not open", "TMPDIR"):
            self.assertIn(option, r.stdout)
        self.assertIn('"_repaired"', r.stdout)
        self.assertEqual("", r.stderr)

    def test_version(self):
        # In the GNU form: name, package and version, then the copyright.
        for args in (["--version"], [self.path("missing.doc"), "--version"]):
            with self.subTest(args=args):
                r = self.run_tool(*args)
                self.assertEqual(0, r.returncode, r.stderr)
                lines = r.stdout.splitlines()
                self.assertEqual("salvadoc-repair (Salvadoc) %s" % cs.release_version(), lines[0])
                self.assertEqual("Copyright (C) 2026 Kelvaro Software", lines[1])
                self.assertEqual("", r.stderr)
        self.assertEqual(2, self.run_tool("--bogus", "--version").returncode)

    def test_options_after_files_and_double_dash(self):
        source = self.copy_fixture("letter.doc", "-dash.doc")
        r = self.run_tool("--out", self.work, "--suffix=_x", "--", source.replace(self.work + "/", ""))
        self.assertEqual(0, r.returncode, r.stdout + r.stderr)
        r = self.run_tool("in/-dash.doc", "--suffix", "_y", "--out", self.work)
        self.assertEqual(0, r.returncode, r.stdout + r.stderr)
        self.assertEqual(["-dash_x.doc", "-dash_y.doc"],
                         sorted(n for n in os.listdir(self.work) if n.endswith(".doc")))


class ReadmeExamples(ToolTestCase):
    def test_the_readme_examples_print_what_it_shows(self):
        examples = cs.readme_examples()
        self.assertGreaterEqual(len(examples), 2, "the README shows --explain and --check")
        self.copy_sample()
        for args, printed in examples:
            with self.subTest(args=args):
                r = self.run_tool(*args)
                self.assertEqual(printed, r.stdout.splitlines(), r.stderr)
                self.assertEqual(1 if any("failed" in line or "not open" in line for line in printed) else 0,
                                 r.returncode)


class Modes(ToolTestCase):
    """The verdict on every result, --check and --classic."""

    def test_check_writes_nothing_and_says_whether_each_file_opens(self):
        good = self.copy_fixture("letter.doc")
        damaged = self.path("in", "damaged.doc")
        cs.write_bytes(damaged, bytes(512) + cs.read_bytes(good)[512:])
        before = sorted(os.listdir(self.path("in")))
        r = self.run_tool("--check", "--explain", "--out", self.path("out"), good, damaged)
        self.assertEqual(1, r.returncode, r.stdout + r.stderr)
        lines = r.stdout.splitlines()
        self.assertEqual("%s: opens (6 streams, 7828 bytes)" % good, lines[0])
        self.assertEqual(["  stream WordDocument: 5181 bytes"], [line for line in lines if "WordDocument" in line])
        self.assertEqual("%s: does not open: not a compound file (no signature)" % damaged, lines[-1])
        self.assertEqual(before, sorted(os.listdir(self.path("in"))))
        self.assertFalse(os.path.exists(self.path("out")), "--check writes nothing")

    def test_a_result_that_does_not_open_is_written_and_said_so(self):
        # A text file: no structure fits, the classic repair gives it a
        # header, and the strict read says why it still does not open.
        text = self.path("in", "notes.doc")
        os.makedirs(self.path("in"))
        cs.write_bytes(text, b"plain text, no document\n" * 200)
        good = self.copy_fixture("letter.doc")
        r = self.run_tool("--out", self.work, text, good)
        self.assertEqual(1, r.returncode, r.stdout + r.stderr)
        lines = r.stdout.splitlines()
        self.assertTrue(lines[0].startswith("%s: header rebuilt, but the file does not read as a compound file: "
                                            % self.path("notes_repaired.doc")), lines[0])
        self.assertEqual("%s: Repaired" % self.path("letter_repaired.doc"), lines[1])
        self.assertEqual(bytes.fromhex("D0CF11E0A1B11AE1"), cs.read_bytes(self.path("notes_repaired.doc"))[:8])

    def test_classic_and_rebuild_differ_where_the_classic_repair_falls_short(self):
        # DIFAT entries 0 and 1 both zero: the classic repair counts two FAT
        # sectors and the file no longer reads; the rebuild finds the one.
        data = bytearray(cs.read_bytes(cs.fixture("letter.doc")))
        cs.set32(data, cs.difat(0), 0)
        cs.set32(data, cs.difat(1), 0)
        source = self.path("both.doc")
        cs.write_bytes(source, bytes(data))
        r = self.run_tool("--classic", "--suffix", "_classic", "--out", self.work, source)
        self.assertEqual(1, r.returncode, r.stdout)
        self.assertIn("does not read as a compound file", r.stdout)
        r = self.run_tool("--out", self.work, source)
        self.assertEqual(0, r.returncode, r.stdout)
        self.assertEqual(cs.streams_of(cs.read_bytes(cs.fixture("letter.doc"))),
                         cs.streams_of(cs.read_bytes(self.path("both_repaired.doc"))))

    def test_a_header_strict_readers_refuse_is_not_called_repaired(self):
        # Fields the classic repair leaves as they are, which a FAT of one
        # sector must hold empty: the classic result is written and said
        # not to read, with why; the rebuild empties them.
        cases = [
            # damage (offset, value), why the classic result does not read
            ((cs.FIRST_DIFAT_SECTOR, 0x1234),
             "the header locates a DIFAT sector at 4660, but a FAT of 1 sector needs none"),
            # Counted as a second FAT sector by the classic repair.
            ((cs.difat(1), 0xDEADBEEF), "FAT sector 3735928559 (ordinal 1) lies outside the file"),
            ((cs.difat(108), 0),
             "the header's DIFAT entry 108 follows the last FAT sector but holds 0, not FREESECT"),
        ]
        sound = cs.streams_of(cs.read_bytes(cs.fixture("letter.doc")))
        for (offset, value), why in cases:
            with self.subTest(offset=offset):
                data = bytearray(cs.read_bytes(cs.fixture("letter.doc")))
                cs.set32(data, offset, value)
                source = self.path("strict.doc")
                cs.write_bytes(source, bytes(data))
                r = self.run_tool("--classic", "--force", "--suffix", "_classic", "--out", self.work, source)
                self.assertEqual(1, r.returncode, r.stdout)
                self.assertEqual("%s: header rebuilt, but the file does not read as a compound file: %s\n"
                                 % (self.path("strict_classic.doc"), why), r.stdout)
                self.assertEqual(value, cs.get32(cs.read_bytes(self.path("strict_classic.doc")), offset),
                                 "the classic repair's bytes are its own")
                r = self.run_tool("--force", "--out", self.work, source)
                self.assertEqual("%s: Repaired\n" % self.path("strict_repaired.doc"), r.stdout)
                self.assertEqual(sound, cs.streams_of(cs.read_bytes(self.path("strict_repaired.doc"))))


# The lines of --explain that say what the rebuild found.
FOUND = ("  FAT: ", "  DIFAT: ", "  directory: ", "  mini FAT: ")


class Explain(ToolTestCase):
    def test_lists_every_changed_field(self):
        source = cs.SAMPLE
        r = self.run_tool("--classic", "--explain", "--out", self.work, source)
        self.assertEqual(0, r.returncode, r.stdout + r.stderr)
        self.assertEqual([
            "%s: Repaired" % self.path("damaged_repaired.doc"),
            "  Header Signature: 00 00 00 00 00 00 00 00 -> D0 CF 11 E0 A1 B1 1A E1",
            "  Minor Version: 0x003B -> 0x003E",
            "  Byte Order: 0x0000 -> 0xFFFE",
            "  Number of FAT Sectors: 0 -> 1",
            "  First Mini FAT Sector Location: ENDOFCHAIN -> 2",
            "  Number of Mini FAT Sectors: 7 -> 1",
            "  Number of DIFAT Sectors: 3 -> 0",
            "  DIFAT[0]: 3735928559 -> 0",
        ], r.stdout.splitlines())

    def test_says_what_the_rebuild_found_then_the_fields(self):
        r = self.run_tool("--explain", "--out", self.work, cs.SAMPLE)
        self.assertEqual(0, r.returncode, r.stdout + r.stderr)
        lines = r.stdout.splitlines()
        self.assertEqual("%s: Repaired" % self.path("damaged_repaired.doc"), lines[0])
        found = [line for line in lines[1:] if line.startswith(FOUND)]
        self.assertEqual(["  FAT: ", "  directory: ", "  mini FAT: "], [line[:line.index(": ") + 2] for line in found])
        self.assertIn("  FAT: 1 sector(s) (0)", found[0])
        self.assertIn("  directory: the chain from sector 20 ", found[1])
        self.assertIn("  mini FAT: the chain from sector 2 ", found[2])
        self.assertEqual(lines[1:4], found, "what was found comes first")
        self.assertIn("  DIFAT[0]: 3735928559 -> 0", lines[4:])
        self.assertIn("  Number of DIFAT Sectors: 3 -> 0", lines[4:])

    def test_names_difat_entries_and_locations(self):
        # A text sector in DIFAT[0] makes the classic repair refill the DIFAT.
        data = bytearray(cs.read_bytes(cs.fixture("report.doc")))
        cs.set32(data, cs.difat(0), 5)
        cs.set32(data, cs.FIRST_DIRECTORY_SECTOR, 0xFFFFFFFF)
        source = self.path("report.doc")
        cs.write_bytes(source, bytes(data))
        r = self.run_tool("--classic", "--explain", "--out", self.work, source)
        fields = r.stdout.splitlines()[1:]
        self.assertIn("  First Directory Sector Location: FREESECT -> 1", fields)
        self.assertIn("  DIFAT[0]: 5 -> 0", fields)
        self.assertIn("  DIFAT[1]: 128 -> 2", fields)

    def test_a_sound_file_comes_out_as_it_went_in(self):
        # letter.doc opens as it is: its header is kept, Minor Version 0x003B and all.
        source = self.copy_fixture("letter.doc")
        r = self.run_tool("--explain", "--out", self.work, source)
        self.assertEqual(["%s: Repaired" % self.path("letter_repaired.doc"),
                          "  header: sound, the file opens as it is with 6 stream(s); nothing was rebuilt",
                          "  no header field changed"], r.stdout.splitlines())
        self.assertEqual(cs.read_bytes(source), cs.read_bytes(self.path("letter_repaired.doc")))

    def test_quiet_without_the_option(self):
        source = self.copy_fixture("letter.doc")
        r = self.run_tool("--out", self.work, source)
        self.assertEqual(["%s: Repaired" % self.path("letter_repaired.doc")], r.stdout.splitlines())


if __name__ == "__main__":
    cs.main()
