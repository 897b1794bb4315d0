"""Shared by the salvadoc-repair tests: the tool's and the fixtures' paths
from the command line, running the tool, and reading header fields.

Every test module is started as

    /usr/bin/python3 MODULE.py TOOL FIXTURE_DIR [--corpus PROGRAM] [unittest arguments...]

where PROGRAM is salvadoc-corpus, for the tests that use the damage corpus.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

try:
    import olefile
except ImportError:
    # A missing reader must fail the run, not skip the document checks.
    sys.stderr.write("these tests need olefile (Debian package python3-olefile) in %s\n" % sys.executable)
    sys.exit(1)

TOOL = None
FIXTURES = None
SAMPLE = None   # samples/damaged.doc, beside tests/fixtures
CORPUS = None   # salvadoc-corpus, when given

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
    global TOOL, FIXTURES, SAMPLE, CORPUS
    if len(sys.argv) < 3:
        sys.exit("usage: %s TOOL FIXTURE_DIR [--corpus PROGRAM] [unittest arguments]" % sys.argv[0])
    TOOL = os.path.abspath(sys.argv[1])
    FIXTURES = os.path.abspath(sys.argv[2])
    SAMPLE = os.path.join(FIXTURES, "..", "..", "samples", "damaged.doc")
    rest = sys.argv[3:]
    if rest[:1] == ["--corpus"] and len(rest) > 1:
        CORPUS = os.path.abspath(rest[1])
        rest = rest[2:]
    for program in [TOOL] + ([CORPUS] if CORPUS else []):
        if not os.access(program, os.X_OK):
            sys.exit("not a program: %s" % program)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


def fixture(name):
    return os.path.join(FIXTURES, name)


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


def streams_of(data):
    """Every stream of a compound file held in memory, by its path, read by
    olefile. Raises what olefile raises for a file it cannot read."""
    import io
    ole = olefile.OleFileIO(io.BytesIO(data))
    try:
        return {"/".join(p): ole.openstream(p).read() for p in ole.listdir(streams=True, storages=False)}
    finally:
        ole.close()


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

    def run_tool(self, *args, cwd=None, tmpdir=None, preexec_fn=None):
        env = dict(os.environ)
        env["TMPDIR"] = tmpdir or self.tmpdir
        return subprocess.run([TOOL] + list(args), cwd=cwd or self.work, env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              timeout=120, preexec_fn=preexec_fn)

    def copy_fixture(self, name, as_name=None, folder="in"):
        os.makedirs(self.path(folder), exist_ok=True)
        target = self.path(folder, as_name or name)
        shutil.copyfile(fixture(name), target)
        return target
