#!/usr/bin/python3
"""salvadoc-repair.exe, the Windows console build of the tool, under Wine:
the README's examples, the output names with Windows' separators, the
input left as it was, outputs refused and replaced, the exit status, the
temporary folder (TMP and TEMP) and the output folder, --version and --help.

Windows paths of the test's files are on drive Z:, where Wine maps the
root of the file system; relative paths are relative to the test's folder,
which is the tool's current folder."""
import os
import re
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_support as cs  # noqa: E402
from cli_support import ToolTestCase  # noqa: E402

# What Windows says for ERROR_FILE_NOT_FOUND, where the POSIX build says
# "No such file or directory": Wine's wording, then Windows' own.
FILE_NOT_FOUND = ("File not found", "The system cannot find the file specified")


def cannot_open_missing(name):
    """The line of an input that does not exist."""
    return re.compile(re.escape(name) + r": failed: cannot open \((%s)\)" % "|".join(FILE_NOT_FOUND))


class ReadmeExamples(ToolTestCase):
    def test_the_readme_examples_print_what_it_shows(self):
        examples = cs.readme_examples()
        self.assertGreaterEqual(len(examples), 2, "the README shows --explain and --check")
        self.copy_sample()
        missing = ": failed: cannot open (No such file or directory)"
        for args, printed in examples:
            with self.subTest(args=args):
                r = self.run_tool(*args)
                lines = r.stdout.splitlines()
                self.assertEqual(len(printed), len(lines), r.stdout + r.stderr)
                for expected, line in zip(printed, lines):
                    if expected.endswith(missing):
                        self.assertRegex(line, cannot_open_missing(expected[:-len(missing)]))
                    else:
                        self.assertEqual(expected, line)
                self.assertEqual(1 if any("failed" in line or "not open" in line for line in printed) else 0,
                                 r.returncode)
        self.assertTrue(os.path.isfile(self.path("damaged_repaired.doc")))


class Naming(ToolTestCase):
    # input as given, --out (None: none), --suffix (None: none), the
    # output as printed, and the folder the output lands in
    CASES = [
        ("in\\letter.doc", None, None, "letter_repaired.doc", "."),
        ("in/letter.doc", "out-1", None, "out-1\\letter_repaired.doc", "out-1"),
        ("in/sub\\q3.report.final.doc", "out-2\\", "_r", "out-2\\q3.report.final_r.doc", "out-2"),
        ("Z:in\\notes.txt", "out-3/", "", "out-3/notes.txt", "out-3"),
        ("in\\my letter.doc", "Z:out-4", "-fixed", "Z:out-4\\my letter-fixed.doc", "out-4"),
        ("in\\README", "out-5", "_r", "out-5\\README_r.doc", "out-5"),
        ("in\\budget.xls", "out-6", None, "out-6\\budget_repaired.xls", "out-6"),
    ]

    def test_output_names_with_windows_separators(self):
        for source, out, suffix, shown, folder in self.CASES:
            with self.subTest(source=source, out=out, suffix=suffix):
                local = os.path.join(self.work, *re.split(r"[\\/]", source[2:] if source[1] == ":" else source))
                os.makedirs(os.path.dirname(local), exist_ok=True)
                shutil.copyfile(cs.fixture("letter.doc"), local)
                if out:
                    os.makedirs(self.path(folder), exist_ok=True)
                before = set(os.listdir(self.path(folder)))
                args = (["--out", out] if out is not None else []) \
                    + (["--suffix", suffix] if suffix is not None else []) + [source]
                r = self.run_tool(*args)
                self.assertEqual(0, r.returncode, r.stdout + r.stderr)
                self.assertEqual("%s: Repaired\n" % shown, r.stdout)
                made = set(os.listdir(self.path(folder))) - before
                self.assertEqual({re.split(r"[\\/:]", shown)[-1]}, made)
                os.remove(local)

    def test_a_suffix_with_any_windows_separator_is_refused(self):
        source = self.copy_fixture("letter.doc")
        for suffix in ("\\..\\x", "/x", "c:"):
            with self.subTest(suffix=suffix):
                r = self.run_tool("--suffix", suffix, "--out", cs.winpath(self.work), cs.winpath(source))
                self.assertEqual(2, r.returncode)
                self.assertEqual("", r.stdout)
                self.assertIn("the suffix must not contain a path separator", r.stderr)
        self.assertEqual(["in", "tmp"], sorted(os.listdir(self.work)))


class InputAndOutputs(ToolTestCase):
    def test_input_is_unchanged_byte_for_byte(self):
        repaired = self.repair_sample_keeping_input(name=cs.winpath)
        self.assertEqual(cs.streams_of(cs.read_bytes(cs.fixture("letter.doc"))), cs.streams_of(repaired))

    def test_existing_output_is_refused_and_force_replaces_it(self):
        source = cs.winpath(self.copy_fixture("letter.doc"))
        existing = self.path("letter_repaired.doc")
        cs.write_bytes(existing, b"keep me")
        r = self.run_tool(source)
        self.assertEqual(1, r.returncode)
        self.assertEqual("%s: failed: output exists (letter_repaired.doc; --force replaces it)\n" % source, r.stdout)
        self.assertEqual(b"keep me", cs.read_bytes(existing))

        r = self.run_tool("--force", source)
        self.assertEqual(0, r.returncode, r.stdout + r.stderr)
        self.assertEqual("letter_repaired.doc: Repaired\n", r.stdout)
        self.assertEqual(cs.read_bytes(cs.fixture("letter.doc"))[512:], cs.read_bytes(existing)[512:])

    def test_force_never_puts_an_output_over_an_input(self):
        # With an empty suffix, in\letter.doc's output in "in" is itself,
        # and in2\a.txt's is in\a.txt, the next input (named another way).
        letter = self.copy_fixture("letter.doc")
        first = self.copy_fixture("letter.doc", "a.txt", folder="in2")
        second = self.copy_fixture("report.doc", "a.txt")
        inputs = {path: cs.read_bytes(path) for path in (letter, first, second)}
        r = self.run_tool("--force", "--suffix", "", "--out", "in", "in\\letter.doc", "in2\\a.txt",
                          cs.winpath(second))
        self.assertEqual(1, r.returncode)
        self.assertEqual(["in\\letter.doc: failed: output would replace the input (in\\letter.doc)",
                          "in2\\a.txt: failed: output would replace another input (in\\a.txt)",
                          "%s: failed: output would replace the input (in\\a.txt)" % cs.winpath(second)],
                         r.stdout.splitlines())
        self.assertEqual(inputs, {path: cs.read_bytes(path) for path in inputs})

    def test_names_that_differ_in_case_only_are_the_same_file(self):
        # Windows names ignore case: b\X.DOC's output (X_repaired.DOC) is
        # a\x.doc's (x_repaired.doc), made earlier in the run, and A\X.doc
        # with an empty suffix is the input.
        first = self.copy_fixture("letter.doc", "x.doc", folder="a")
        self.copy_fixture("report.doc", "X.DOC", folder="b")
        os.mkdir(self.path("o"))
        r = self.run_tool("--force", "--out", "o", "a\\x.doc", "b\\X.DOC")
        self.assertEqual(1, r.returncode)
        self.assertEqual(["o\\x_repaired.doc: Repaired",
                          "b\\X.DOC: failed: output would replace the repair of a\\x.doc made earlier in this run "
                          "(o\\X_repaired.DOC)"], r.stdout.splitlines())
        self.assertEqual(cs.read_bytes(first)[512:], cs.read_bytes(self.path("o", "x_repaired.doc"))[512:])
        before = cs.read_bytes(first)
        r = self.run_tool("--force", "--suffix", "", "--out", "A", "a\\X.doc")
        self.assertEqual("a\\X.doc: failed: output would replace the input (A\\X.doc)\n", r.stdout)
        self.assertEqual(before, cs.read_bytes(first))


class CommandLine(ToolTestCase):
    def test_exit_status(self):
        good = cs.winpath(self.copy_fixture("letter.doc"))
        self.copy_sample()
        cases = [
            (["--out", "o1", good], 0),
            (["--out", "o2", good, "missing.doc"], 1),
            (["--out", "o3", "samples\\damaged.doc", "in"], 1),
            (["--check", good], 0),
            (["--check", good, "samples\\damaged.doc"], 1),
            ([], 2),
            (["--bogus", good], 2),
            (["--out"], 2),
            (["--check", "--classic", good], 2),
        ]
        self.assert_exit_statuses(cases)

    def test_what_is_not_a_file_is_refused_without_being_read(self):
        good = cs.winpath(self.copy_fixture("letter.doc"))
        r = self.run_tool("--out", "in", "NUL", "in", good, timeout=60)
        self.assertEqual(1, r.returncode, r.stderr)
        self.assertEqual(["NUL: failed: not a regular file (a character device)",
                          "in: failed: not a regular file (a directory)",
                          "in\\letter_repaired.doc: Repaired"], r.stdout.splitlines())

    def test_version(self):
        r = self.run_tool("--version")
        self.assertEqual(0, r.returncode, r.stderr)
        self.assertEqual(["salvadoc-repair (Salvadoc) %s" % cs.release_version(), "Copyright (C) 2026 Kelvaro Software"],
                         r.stdout.splitlines()[:2])
        self.assertEqual("", r.stderr)

    def test_help_names_the_windows_temporary_folder(self):
        r = self.run_tool("--help")
        self.assertEqual(0, r.returncode, r.stderr)
        self.assertTrue(r.stdout.startswith("Usage: salvadoc-repair "), r.stdout)
        self.assertIn("--version", r.stdout)
        self.assertIn("(TMP or TEMP)", r.stdout)
        self.assertNotIn("TMPDIR", r.stdout)
        self.assertNotIn("a backslash is written", r.stdout)

    def test_a_failed_write_of_the_version_or_the_help_fails_the_run(self):
        # Wine writes to /dev/full as to a device, without a buffer: the
        # write that fails must be the one that says why.
        for args in (["--version"], ["--help"], ["--check", cs.winpath(cs.SAMPLE)]):
            with self.subTest(args=args):
                with open("/dev/full", "w") as full:
                    r = self.run_tool(*args, stdout=full)
                self.assertEqual(1, r.returncode)
                self.assertEqual("salvadoc-repair: write error: No space left on device\n", r.stderr)


class Folders(ToolTestCase):
    """tearDown checks after each test that the temporary folder the tool
    was given as TMP and TEMP is empty."""

    def test_the_temporary_folder_comes_from_tmp(self):
        source = cs.winpath(self.copy_fixture("letter.doc"))
        missing = self.path("no-tmp")
        r = self.run_tool(source, tmpdir=missing)
        self.assertEqual(1, r.returncode)
        self.assertEqual("", r.stdout)
        self.assertTrue(r.stderr.startswith("salvadoc-repair: cannot use the temporary folder '%s\\' (from TMP or TEMP): "
                                            % cs.winpath(missing)), r.stderr)
        self.assertEqual(["in", "tmp"], sorted(os.listdir(self.work)))

    def test_a_missing_output_folder_is_refused_before_any_work(self):
        source = cs.winpath(self.copy_fixture("letter.doc"))
        cs.write_bytes(self.path("a-file"), b"")
        for out in (cs.winpath(self.path("no", "such")), "no\\such", cs.winpath(self.path("a-file"))):
            with self.subTest(out=out):
                r = self.run_tool("--out", out, source, source)
                self.assertEqual(1, r.returncode)
                self.assertEqual("", r.stdout)
                self.assertEqual(1, len(r.stderr.splitlines()), r.stderr)
                self.assertTrue(r.stderr.startswith("salvadoc-repair: cannot write into the output folder '%s': " % out),
                                r.stderr)
        self.assertEqual(["a-file", "in", "tmp"], sorted(os.listdir(self.work)))

    def test_a_temporary_folder_on_another_file_system(self):
        # The move becomes a copy: the output is made, refused, replaced.
        other = self.folder_on_another_file_system()
        source = self.copy_fixture("picture.doc")
        for args, rc in (([], 0), ([], 1), (["--force"], 0)):
            r = self.run_tool(*args, cs.winpath(source), tmpdir=other)
            self.assertEqual(rc, r.returncode, r.stdout + r.stderr)
            self.assertEqual([], os.listdir(other))
        self.assertEqual(cs.read_bytes(source)[512:], cs.read_bytes(self.path("picture_repaired.doc"))[512:])
        self.assertEqual(["in", "picture_repaired.doc", "tmp"], sorted(os.listdir(self.work)))

    def test_nothing_is_left_in_the_temporary_folder(self):
        # A repair, a result that does not open, a refusal after the input
        # was opened, and a file that is not there.
        good = self.copy_fixture("report.doc")
        text = self.path("in", "notes.doc")
        cs.write_bytes(text, b"plain text, no document\n" * 100)
        cs.write_bytes(self.path("letter_repaired.doc"), b"")
        letter = self.copy_fixture("letter.doc")
        r = self.run_tool(*[cs.winpath(p) for p in (good, text, letter)], "missing.doc")
        self.assertEqual(1, r.returncode)
        lines = r.stdout.splitlines()
        self.assertEqual("report_repaired.doc: Repaired", lines[0])
        self.assertTrue(lines[1].startswith("notes_repaired.doc: header rebuilt, but "), lines[1])
        self.assertTrue(lines[2].startswith("%s: failed: output exists" % cs.winpath(letter)), lines[2])
        self.assertRegex(lines[3], cannot_open_missing("missing.doc"))


if __name__ == "__main__":
    cs.main()
