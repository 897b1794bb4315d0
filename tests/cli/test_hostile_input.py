#!/usr/bin/python3
"""salvadoc-repair under hostile input: files that are not regular files,
names holding separators of other systems and control characters, outputs
that collide, signals, a report that cannot be written, folders that
cannot be used, and long lists of files."""
import fcntl
import os
import resource
import signal
import socket
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_support as cs  # noqa: E402
from cli_support import ToolTestCase  # noqa: E402


class NotRegularFiles(ToolTestCase):
    def test_refused_without_being_read_and_the_others_go_on(self):
        fifo = self.path("pipe.doc")
        os.mkfifo(fifo)   # no writer: opening it to read would wait for ever
        os.mkdir(self.path("folder.doc"))
        sock = socket.socket(socket.AF_UNIX)
        self.addCleanup(sock.close)
        sock.bind(self.path("socket.doc"))
        good = self.copy_fixture("letter.doc")
        cases = [
            ("/dev/null", "a character device"),
            ("/dev/zero", "a character device"),
            (fifo, "a FIFO"),
            (self.path("folder.doc"), "a directory"),
            (self.path("socket.doc"), "a socket"),
        ]
        os.mkdir(self.path("out"))
        r = self.run_tool("--out", self.path("out"), *[name for name, _ in cases], good, timeout=30)
        self.assertEqual(1, r.returncode, r.stderr)
        self.assertEqual(["%s: failed: not a regular file (%s)" % case for case in cases]
                         + ["%s: Repaired" % self.path("out", "letter_repaired.doc")], r.stdout.splitlines())
        self.assertEqual(["letter_repaired.doc"], os.listdir(self.path("out")))

        r = self.run_tool("--check", "/dev/zero", fifo, good, timeout=30)
        self.assertEqual(["/dev/zero: does not open: not a regular file (a character device)",
                          "%s: does not open: not a regular file (a FIFO)" % fifo,
                          "%s: opens (6 streams, 7828 bytes)" % good], r.stdout.splitlines())

    def test_a_link_to_a_regular_file_is_repaired(self):
        good = self.copy_fixture("letter.doc")
        os.symlink(good, self.path("link.doc"))
        r = self.run_tool("--out", self.work, self.path("link.doc"))
        self.assertEqual(0, r.returncode, r.stdout + r.stderr)
        self.assertEqual("%s: Repaired\n" % self.path("link_repaired.doc"), r.stdout)


class Names(ToolTestCase):
    def test_only_a_slash_separates(self):
        # ':' and '\\' are characters of a POSIX name like any other.
        os.mkdir(self.path("out"))
        cases = [
            # input name, output name, as the report writes the output name
            ("draft:final.doc", "draft:final_repaired.doc", "draft:final_repaired.doc"),
            ("a:x.doc", "a:x_repaired.doc", "a:x_repaired.doc"),
            ("b:x.doc", "b:x_repaired.doc", "b:x_repaired.doc"),
            ("back\\slash.doc", "back\\slash_repaired.doc", "back\\\\slash_repaired.doc"),
            ("notes:", "notes:_repaired.doc", "notes:_repaired.doc"),
        ]
        sources = [self.copy_fixture("letter.doc", name) for name, _, _ in cases]
        r = self.run_tool("--out", self.path("out"), *sources)
        self.assertEqual(0, r.returncode, r.stdout + r.stderr)
        self.assertEqual(["%s: Repaired" % self.path("out", shown) for _, _, shown in cases], r.stdout.splitlines())
        self.assertEqual(sorted(out for _, out, _ in cases), sorted(os.listdir(self.path("out"))))

    def test_control_characters_are_escaped_so_each_file_is_one_line(self):
        os.mkdir(self.path("out"))
        cases = [
            # input name, as the report writes it
            ("new\nline.doc", "new\\nline"),
            ("tab\there.doc", "tab\\there"),
            ("cr\r.doc", "cr\\r"),
            ("bell\x07esc\x1b.doc", "bell\\x07esc\\x1B"),
            ("del\x7f.doc", "del\\x7F"),
            ("caf\u00e9.doc", "caf\u00e9"),
        ]
        sources = [self.copy_fixture("letter.doc", name) for name, _ in cases]
        r = self.run_tool("--out", self.path("out"), *sources)
        self.assertEqual(0, r.returncode, r.stdout + r.stderr)
        self.assertEqual(["%s: Repaired" % self.path("out", shown + "_repaired.doc") for _, shown in cases],
                         r.stdout.split("\n")[:-1])
        for name, _ in cases:
            self.assertTrue(os.path.isfile(self.path("out", name[:-4] + "_repaired.doc")), name)

        # A failed file's name, too, and the usage error's argument.
        r = self.run_tool(self.path("gone\n.doc"))
        self.assertEqual("%s: failed: cannot open (No such file or directory)\n" % self.path("gone\\n.doc"), r.stdout)
        r = self.run_tool("--bogus\nx")
        self.assertEqual("salvadoc-repair: unknown option: --bogus\\nx", r.stderr.splitlines()[0])

    def test_stream_names_from_the_file_are_escaped(self):
        # The document's own stream names begin with control characters.
        good = self.copy_fixture("letter.doc")
        r = self.run_tool("--check", "--explain", good)
        self.assertIn("  stream \\x05SummaryInformation: 196 bytes (in the mini stream)", r.stdout.splitlines())
        self.assertNotIn("\x05", r.stdout)


class Outputs(ToolTestCase):
    def test_an_output_of_this_run_is_never_replaced(self):
        first = self.copy_fixture("letter.doc", "x.doc", folder="a")
        second = self.copy_fixture("report.doc", "x.doc", folder="b")
        out = self.path("out")
        os.mkdir(out)
        for force in ([], ["--force"]):
            with self.subTest(force=force):
                for name in os.listdir(out):
                    os.remove(os.path.join(out, name))
                r = self.run_tool(*force, "--out", out, first, second)
                self.assertEqual(1, r.returncode)
                self.assertEqual(["%s/x_repaired.doc: Repaired" % out,
                                  "%s: failed: output would replace the repair of %s made earlier in this run "
                                  "(%s/x_repaired.doc)" % (second, first, out)], r.stdout.splitlines())
                self.assertEqual(cs.read_bytes(first)[512:], cs.read_bytes(os.path.join(out, "x_repaired.doc"))[512:])

    def test_an_output_name_that_is_a_folder(self):
        source = self.copy_fixture("letter.doc")
        os.makedirs(self.path("out", "letter_repaired.doc"))
        for force in ([], ["--force"]):
            with self.subTest(force=force):
                r = self.run_tool(*force, "--out", self.path("out"), source)
                self.assertEqual(1, r.returncode)
                self.assertEqual("%s: failed: output name is a directory (%s)\n"
                                 % (source, self.path("out", "letter_repaired.doc")), r.stdout)
                self.assertEqual([], os.listdir(self.path("out", "letter_repaired.doc")))


class Signals(ToolTestCase):
    """tearDown checks that TMPDIR is empty after each."""

    def test_every_ending_signal_removes_the_copy(self):
        source = self.copy_fixture("report.doc")
        no_core = lambda: resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # noqa: E731
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1,
                    signal.SIGUSR2, signal.SIGALRM, signal.SIGVTALRM, signal.SIGRTMIN + 3):
            with self.subTest(signal=sig):
                tracer, tool = self.start_held_in_copy("--out", self.work, source, preexec_fn=no_core)
                os.kill(tool, sig)
                tracer.wait(timeout=60)
                self.assertEqual(-sig, tracer.returncode, "strace ends as its tool did")
                self.assertEqual([], os.listdir(self.tmpdir))
                self.assertFalse(os.path.exists(self.path("report_repaired.doc")))

    def test_file_size_limit_fails_the_write_instead_of_ending_the_run(self):
        # SIGXFSZ at its default (the run ends): the tool ignores it, so the
        # write fails and is reported, and the files after it are tried.
        big = self.copy_fixture("report.doc")
        small = self.path("in", "small.doc")
        cs.write_bytes(small, b"x" * 100)

        def limit():
            signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
            resource.setrlimit(resource.RLIMIT_FSIZE, (65536, 65536))
        r = self.run_tool("--out", self.path("in"), big, small, preexec_fn=limit)
        self.assertEqual(1, r.returncode, r.stderr)
        lines = r.stdout.splitlines()
        self.assertEqual("%s: failed: cannot copy (File too large)" % big, lines[0])
        self.assertTrue(lines[1].startswith(self.path("in", "small_repaired.doc") + ": header rebuilt"), lines[1])


class Memory(ToolTestCase):
    def test_a_file_that_needs_more_memory_than_there_is_fails_alone(self):
        # The rebuild of a 64 MiB file of root lookalikes holds a few MiB
        # (a few bytes a sector); a letter, well under one. With the heap
        # held to 2 MiB, the first fails, its copy is removed, and the run
        # goes on with the next.
        if cs.tool_has_sanitizers():
            self.skipTest("a sanitizer build reserves more address space than the limit allows")
        big = cs.write_shapes(self.path("shapes"), 64)["roots"]
        good = self.copy_fixture("letter.doc")
        os.mkdir(self.path("out"))
        heap = 2 << 20
        r = self.run_tool("--out", self.path("out"), big, good,
                          preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_DATA, (heap, heap)))
        self.assertEqual(1, r.returncode, r.stderr)
        self.assertEqual(["%s: failed: not enough memory to repair it" % big,
                          "%s: Repaired" % self.path("out", "letter_repaired.doc")], r.stdout.splitlines())
        self.assertEqual(["letter_repaired.doc"], os.listdir(self.path("out")))


class Report(ToolTestCase):
    def test_a_report_that_cannot_be_written_fails_the_run(self):
        good = self.copy_fixture("letter.doc")
        for args in (["--check", good], ["--out", self.work, good], ["--help"], ["--version"]):
            with self.subTest(args=args):
                with open("/dev/full", "w") as full:
                    r = subprocess.run([cs.TOOL] + args, stdout=full, stderr=subprocess.PIPE, text=True,
                                       env=dict(os.environ, TMPDIR=self.tmpdir), timeout=60)
                self.assertEqual(1, r.returncode)
                self.assertEqual("salvadoc-repair: write error: No space left on device\n", r.stderr)
        # The work itself was done.
        self.assertTrue(os.path.isfile(self.path("letter_repaired.doc")))


class Messages(ToolTestCase):
    def test_a_file_locked_by_another_program(self):
        source = self.copy_fixture("letter.doc")
        with open(source, "rb") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            r = self.run_tool("--out", self.work, source)
        self.assertEqual("%s: failed: cannot open (in use by another program)\n" % source, r.stdout)

    def test_unusable_folders_stop_the_run_before_any_work(self):
        source = self.copy_fixture("letter.doc")
        cs.write_bytes(self.path("a-file"), b"")
        os.mkdir(self.path("locked"), 0o500)
        cases = [
            # --out, TMPDIR, the message
            (self.path("no", "such"), None,
             "cannot write into the output folder '%s': No such file or directory" % self.path("no", "such")),
            (self.path("a-file"), None,
             "cannot write into the output folder '%s': Not a directory" % self.path("a-file")),
            (self.work, self.path("no-tmp"),
             "cannot use the temporary folder '%s' (from TMPDIR): No such file or directory" % self.path("no-tmp")),
        ]
        if os.geteuid() != 0:   # root may write into any folder
            cases.append((self.path("locked"), None,
                          "cannot write into the output folder '%s': Permission denied" % self.path("locked")))
            # Without --out the current folder takes the outputs.
            cases.append((None, None, "cannot write into the current folder: Permission denied"))
        for out, tmpdir, message in cases:
            with self.subTest(out=out, tmpdir=tmpdir):
                args = (["--out", out] if out else []) + [source, source]
                r = self.run_tool(*args, tmpdir=tmpdir, cwd=None if out else self.path("locked"))
                self.assertEqual(1, r.returncode)
                self.assertEqual("", r.stdout)
                self.assertEqual("salvadoc-repair: %s\n" % message, r.stderr)
                self.assertEqual([], os.listdir(self.tmpdir))
        self.assertEqual(["a-file", "in", "locked", "tmp"], sorted(os.listdir(self.work)))
        self.assertEqual([], os.listdir(self.path("locked")))


class ManyFiles(ToolTestCase):
    def test_work_per_file_does_not_grow_with_the_list(self):
        # System calls counted by strace, not time: the same for a list of
        # 200 and one of 2,000 when each file's checks take constant work.
        letter = cs.read_bytes(cs.fixture("letter.doc"))
        os.mkdir(self.path("many"))
        names = ["f%04d.doc" % i for i in range(2000)]
        for name in names:
            cs.write_bytes(self.path("many", name), letter)
        per_file = {}
        for count in (200, 2000):
            out = self.path("out-%d" % count)
            os.mkdir(out)
            calls = cs.count_syscalls(["--out", out] + ["many/" + n for n in names[:count]], self.work, self.tmpdir)
            per_file[count] = calls / count
            self.assertEqual(count, len(os.listdir(out)))
        print("system calls per file: %.1f for 200 files, %.1f for 2000" % (per_file[200], per_file[2000]),
              file=sys.stderr)
        self.assertLess(per_file[2000], 1.5 * per_file[200])


if __name__ == "__main__":
    cs.main()
