"""Shared by the salvadoc-repair tests: the tool's and the fixtures' paths
from the command line, running the tool, and reading header fields.

Every test module is started as

    /usr/bin/python3 MODULE.py TOOL FIXTURE_DIR [--corpus PROGRAM] [--wine RUNNER LAUNCHER]
                               [--cpack CPACK CONFIG] [unittest arguments...]

where PROGRAM is salvadoc-corpus, for the tests that use the damage corpus.
With --wine, TOOL is salvadoc-repair.exe, run under Wine by RUNNER (the
build's scripts/wine-run) through LAUNCHER (with-temp-folder.exe), which
gives it the test's temporary folder as TMP and TEMP. With --cpack, CPACK
is the build's cpack and CONFIG its CPackConfig.cmake, which make the
Debian package.
"""
import json
import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

try:
    import olefile
except ImportError:
    # A missing reader must fail the run, not skip the document checks.
    sys.stderr.write("these tests need olefile (Debian package python3-olefile) in %s\n" % sys.executable)
    sys.exit(1)

TOOL = None
FIXTURES = None
SOURCE_ROOT = None   # the project folder, two above tests/fixtures
SAMPLE = None   # samples/damaged.doc
CORPUS = None   # salvadoc-corpus, when given
WINE = None     # (RUNNER, LAUNCHER) when TOOL is the Windows program
CPACK = None    # (CPACK, CONFIG), when given

FREESECT = 0xFFFFFFFF
ENDOFCHAIN = 0xFFFFFFFE

# Header field offsets, named as in the compound-file format.
NUMBER_OF_FAT_SECTORS = 0x2C
FIRST_DIRECTORY_SECTOR = 0x30
FIRST_MINI_FAT_SECTOR = 0x3C
NUMBER_OF_MINI_FAT_SECTORS = 0x40
FIRST_DIFAT_SECTOR = 0x44
NUMBER_OF_DIFAT_SECTORS = 0x48
DIFAT = 0x4C


def difat(i):
    return DIFAT + 4 * i


def get32(data, offset):
    return struct.unpack_from("<I", data, offset)[0]


def set32(header, offset, value):
    struct.pack_into("<I", header, offset, value & 0xFFFFFFFF)


def main():
    """Takes the tool and fixture paths off the command line, then runs unittest."""
    global TOOL, FIXTURES, SOURCE_ROOT, SAMPLE, CORPUS, WINE, CPACK
    if len(sys.argv) < 3:
        sys.exit("usage: %s TOOL FIXTURE_DIR [--corpus PROGRAM] [--wine RUNNER LAUNCHER] [--cpack CPACK CONFIG]"
                 " [unittest arguments]" % sys.argv[0])
    TOOL = os.path.abspath(sys.argv[1])
    FIXTURES = os.path.abspath(sys.argv[2])
    SOURCE_ROOT = os.path.dirname(os.path.dirname(FIXTURES))
    SAMPLE = os.path.join(SOURCE_ROOT, "samples", "damaged.doc")
    rest = sys.argv[3:]
    if rest[:1] == ["--corpus"] and len(rest) > 1:
        CORPUS = os.path.abspath(rest[1])
        rest = rest[2:]
    if rest[:1] == ["--wine"] and len(rest) > 2:
        WINE = (os.path.abspath(rest[1]), os.path.abspath(rest[2]))
        rest = rest[3:]
    if rest[:1] == ["--cpack"] and len(rest) > 2:
        CPACK = (os.path.abspath(rest[1]), os.path.abspath(rest[2]))
        rest = rest[3:]
    # Programs of this machine must be executable; Windows programs, only there.
    native = ([WINE[0]] if WINE else [TOOL]) + ([CORPUS] if CORPUS else []) + ([CPACK[0]] if CPACK else [])
    windows = [TOOL, WINE[1]] if WINE else []
    for program in native + windows:
        if not os.path.isfile(program) or (program in native and not os.access(program, os.X_OK)):
            sys.exit("not a program: %s" % program)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


def fixture(name):
    return os.path.join(FIXTURES, name)


def winpath(path):
    """A path of this machine as a Windows program under Wine names it:
    Wine maps the root of the file system to drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def release_version():
    """The release's version, as the top CMakeLists.txt names it."""
    with open(os.path.join(SOURCE_ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        found = re.search(r"^set\(SALVADOC_RELEASE_VERSION ([0-9.]+)\)", f.read(), re.M)
    if not found:
        raise RuntimeError("CMakeLists.txt names no SALVADOC_RELEASE_VERSION")
    return found.group(1)


def readme_examples():
    """The tool's examples in README.md, in order: for each indented
    "$ salvadoc-repair ..." line, its arguments and the lines printed
    below it. They run one after the other in a folder holding
    samples/damaged.doc."""
    with open(os.path.join(SOURCE_ROOT, "README.md"), encoding="utf-8") as f:
        lines = f.read().splitlines()
    prompt = "    $ salvadoc-repair "
    examples = []
    for i, line in enumerate(lines):
        if line.startswith(prompt):
            printed = []
            for below in lines[i + 1:]:
                if not below.startswith("    ") or below.startswith("    $ "):
                    break
                printed.append(below[4:])
            examples.append((shlex.split(line[len(prompt):]), printed))
    return examples


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def write_bytes(path, data):
    with open(path, "wb") as f:
        f.write(data)


def write_corpus(folder, *options):
    """Writes the damage corpus (with the fixtures) into folder with
    salvadoc-corpus and returns its manifest: one dict a file, with "file",
    "kind" (sound, damaged or garbage), "variant", "damage", "size" and
    "streams", a list of {"path", "size", "sha256"} to expect."""
    if CORPUS is None:
        raise RuntimeError("the corpus needs --corpus PROGRAM (salvadoc-corpus) on the command line")
    r = subprocess.run([CORPUS, "--fixtures", FIXTURES] + list(options) + [folder],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120)
    if r.returncode != 0:
        raise RuntimeError("salvadoc-corpus failed: " + r.stderr)
    with open(os.path.join(folder, "manifest.jsonl"), encoding="ascii") as f:
        return [json.loads(line) for line in f]


def write_shapes(folder, mib):
    """Writes the crafted files that make the rebuild's search work hardest
    into folder with salvadoc-corpus, mib MiB each; returns their paths by
    shape name ("roots": ".../roots.doc")."""
    if CORPUS is None:
        raise RuntimeError("the shapes need --corpus PROGRAM (salvadoc-corpus) on the command line")
    r = subprocess.run([CORPUS, "--shapes", str(mib), folder], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       text=True, timeout=120)
    if r.returncode != 0:
        raise RuntimeError("salvadoc-corpus failed: " + r.stderr)
    return {name[:-len(".doc")]: os.path.join(folder, name) for name in os.listdir(folder)}


def tool_has_sanitizers():
    """Whether TOOL is a sanitizer build, which reserves address space a
    memory limit would refuse."""
    with open(TOOL, "rb") as f:
        return b"__asan_init" in f.read()


def streams_of(data):
    """Every stream of a compound file held in memory, by its path, read by
    olefile. Raises what olefile raises for a file it cannot read."""
    import io
    ole = olefile.OleFileIO(io.BytesIO(data))
    try:
        return {"/".join(p): ole.openstream(p).read() for p in ole.listdir(streams=True, storages=False)}
    finally:
        ole.close()


# How long strace holds the tool after each copy call: long enough for a
# test to send its signal while the copy lies in TMPDIR.
HOLD_MICROSECONDS = 3000000


def _traced_environment(tmpdir):
    """The environment of a tool run under strace. LeakSanitizer cannot
    work under ptrace, so a sanitizer build leaves its leak check out."""
    env = dict(os.environ, TMPDIR=tmpdir)
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    return env


def _children(pid):
    """The process ids of pid's children."""
    found = []
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/children" % (pid, task)) as f:
                found += [int(p) for p in f.read().split()]
        except OSError:
            pass
    return found


def _copy_in(tmpdir):
    """True when a private folder in tmpdir holds a copy with bytes in it."""
    for folder in os.listdir(tmpdir):
        inside = os.path.join(tmpdir, folder)
        if os.path.isdir(inside):
            for name in os.listdir(inside):
                if os.path.getsize(os.path.join(inside, name)) > 0:
                    return True
    return False


def _end(process):
    if process.poll() is None:
        process.kill()
    process.wait()
    if process.stderr:
        process.stderr.close()


def count_syscalls(args, cwd, tmpdir):
    """The tool run under strace -c: how many system calls it made in all."""
    with tempfile.NamedTemporaryFile("r", suffix=".strace") as summary:
        r = subprocess.run(["strace", "-f", "-c", "-o", summary.name, TOOL] + list(args), cwd=cwd,
                           env=_traced_environment(tmpdir), stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, text=True, timeout=600)
        if r.returncode != 0:
            raise RuntimeError("the run under strace failed: " + r.stderr)
        for line in summary.read().splitlines():
            fields = line.split()
            if fields and fields[-1] == "total":
                return int(fields[3])
    raise RuntimeError("strace gave no total")


class ToolTestCase(unittest.TestCase):
    """Runs the tool in a fresh working folder with a fresh TMPDIR, and
    checks after every test that the tool left nothing in TMPDIR."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="salvadoc-cli-test-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.tmpdir = os.path.join(self.work, "tmp")
        os.mkdir(self.tmpdir)

    def tearDown(self):
        self.assertEqual([], os.listdir(self.tmpdir), "the tool left files in TMPDIR")

    def path(self, *parts):
        return os.path.join(self.work, *parts)

    def run_tool(self, *args, cwd=None, tmpdir=None, preexec_fn=None, timeout=120, stdout=None):
        """The tool's run, its output text in stdout and stderr (stdout
        None when it was written to the given file). TMPDIR, or under Wine
        TMP and TEMP, name tmpdir or the test's own temporary folder."""
        env = dict(os.environ)
        if not WINE:
            env["TMPDIR"] = tmpdir or self.tmpdir
            return subprocess.run([TOOL] + list(args), cwd=cwd or self.work, env=env,
                                  stdout=stdout or subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                  timeout=timeout, preexec_fn=preexec_fn)
        # Output into files, not pipes: Wine's own services, should a run
        # start them, keep the handles they inherit open long after the run.
        env["WINEDEBUG"] = "-all"
        command = [WINE[0], WINE[1], winpath(tmpdir or self.tmpdir), winpath(TOOL)] + list(args)
        with tempfile.TemporaryFile("w+", encoding="utf-8", errors="replace") as out, \
                tempfile.TemporaryFile("w+", encoding="utf-8", errors="replace") as err:
            r = subprocess.run(command, cwd=cwd or self.work, env=env, stdin=subprocess.DEVNULL,
                               stdout=stdout or out, stderr=err, timeout=timeout, preexec_fn=preexec_fn)
            out.seek(0)
            err.seek(0)
            # Read back in text mode: a Windows program's CR LF lines end in "\n".
            return subprocess.CompletedProcess(command, r.returncode, None if stdout else out.read(), err.read())

    def start_held_in_copy(self, *args, preexec_fn=None):
        """Starts the tool under strace, which holds it for a few seconds
        after each copy_file_range call, and waits until its copy lies in
        TMPDIR. Returns the strace process and the tool's process id: a
        signal sent to the tool then finds it with its copy half done."""
        env = _traced_environment(self.tmpdir)
        tracer = subprocess.Popen(
            ["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=copy_file_range",
             "-e", "inject=copy_file_range:delay_exit=%d" % HOLD_MICROSECONDS, TOOL] + list(args),
            env=env, cwd=self.work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            preexec_fn=preexec_fn)
        self.addCleanup(_end, tracer)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if tracer.poll() is not None:
                self.fail("strace ended early: " + tracer.stderr.read().decode(errors="replace"))
            tool = _children(tracer.pid)
            if tool and _copy_in(self.tmpdir):
                return tracer, tool[0]
            time.sleep(0.01)
        self.fail("no copy appeared in TMPDIR")

    def folder_on_another_file_system(self):
        """A folder, removed after the test, on a file system other than the
        test's (/dev/shm); the test is skipped where there is none."""
        shm = "/dev/shm"
        if not os.path.isdir(shm) or os.stat(shm).st_dev == os.stat(self.work).st_dev:
            self.skipTest("no second file system for the temporary folder")
        other = tempfile.mkdtemp(prefix="salvadoc-cli-test-", dir=shm)
        self.addCleanup(shutil.rmtree, other, True)
        return other

    def repair_sample_keeping_input(self, *options, name=lambda path: path):
        """Repairs a copy of the damaged sample (given to the tool as
        name(path), after the options), holds the input to its bytes and
        time, and the output to a new header over the same sectors; returns
        the output's bytes."""
        source = self.path("damaged.doc")
        write_bytes(source, read_bytes(SAMPLE))
        before = read_bytes(source)
        mtime = os.stat(source).st_mtime_ns
        r = self.run_tool(*options, name(source))
        self.assertEqual(0, r.returncode, r.stdout + r.stderr)
        self.assertEqual(before, read_bytes(source))
        self.assertEqual(mtime, os.stat(source).st_mtime_ns)
        repaired = read_bytes(self.path("damaged_repaired.doc"))
        self.assertNotEqual(before[:512], repaired[:512])
        self.assertEqual(before[512:], repaired[512:], "only the header may change")
        return repaired

    def assert_exit_statuses(self, cases):
        """Runs the tool on each (arguments, exit status) case, the output
        folders o1, o2 and o3 in place; a usage error (2) prints the usage
        on standard error and nothing on standard output."""
        for args, rc in cases:
            for d in ("o1", "o2", "o3"):
                os.makedirs(self.path(d), exist_ok=True)
            with self.subTest(args=args):
                r = self.run_tool(*args)
                self.assertEqual(rc, r.returncode, r.stdout + r.stderr)
                if rc == 2:
                    self.assertEqual("", r.stdout)
                    self.assertIn("Usage: salvadoc-repair", r.stderr)

    def copy_sample(self):
        """samples/damaged.doc in the test's folder, as the README's examples use it."""
        os.makedirs(self.path("samples"), exist_ok=True)
        shutil.copyfile(SAMPLE, self.path("samples", "damaged.doc"))
        return self.path("samples", "damaged.doc")

    def copy_fixture(self, name, as_name=None, folder="in"):
        os.makedirs(self.path(folder), exist_ok=True)
        target = self.path(folder, as_name or name)
        shutil.copyfile(fixture(name), target)
        return target
