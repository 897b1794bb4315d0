#!/usr/bin/python3
"""The Debian package of salvadoc-repair, made by the build's cpack: its
name and control fields, Depends against the libraries the binary links,
its files (only the tool's, only under /usr/bin and /usr/share, the binary
stripped), its documents, and an install and a purge by dpkg in a root of
the test's own, with an empty status database: the machine's own dpkg
database and its /usr are never touched."""
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_support as cs  # noqa: E402

PACKAGE = "salvadoc-repair"
# Every regular file the package holds, and its mode.
FILES = {
    "usr/bin/salvadoc-repair": "-rwxr-xr-x",
    "usr/share/man/man1/salvadoc-repair.1.gz": "-rw-r--r--",
    "usr/share/doc/salvadoc-repair/README.md.gz": "-rw-r--r--",
    "usr/share/doc/salvadoc-repair/copyright": "-rw-r--r--",
}


def run(*command, **kwargs):
    """command's run, its output as text; a failure fails with its output."""
    r = subprocess.run(list(command), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120,
                       **kwargs)
    if r.returncode != 0:
        raise AssertionError("%s failed (%d): %s%s" % (" ".join(command), r.returncode, r.stdout, r.stderr))
    return r.stdout


def sections(binary):
    """The names of an ELF file's sections."""
    return set(re.findall(r"^\s*\[\s*\d+\]\s+(\S+)", run("readelf", "-SW", binary), re.M))


def dpkg_in(root, *args):
    """dpkg on the root's own database, logging beside the root: nothing of
    the machine's dpkg is read or written."""
    # A machine that leaves out documents (path-exclude in dpkg.cfg.d, as
    # slim images do) still installs all of them here.
    command = ["dpkg", "--root=" + root, "--log=" + root + ".log", "--path-include=*"]
    if os.geteuid() != 0:
        command.append("--force-not-root")
    return subprocess.run(command + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          timeout=120)


def files_under(root, leave_out=()):
    """Every file or link under root (relative), folders named in leave_out aside."""
    found = set()
    for folder, dirs, names in os.walk(root):
        rel = os.path.relpath(folder, root)
        dirs[:] = [d for d in dirs if os.path.normpath(os.path.join(rel, d)) not in leave_out]
        found |= {os.path.normpath(os.path.join(rel, n)) for n in names}
    return found


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="salvadoc-deb-test-")
        out = os.path.join(cls.work, "out")
        cpack, config = cs.CPACK
        run(cpack, "--config", config, "-B", out)
        cls.debs = glob.glob(os.path.join(out, "*.deb"))
        cls.deb = cls.debs[0] if len(cls.debs) == 1 else None
        cls.version = cs.release_version()
        cls.arch = run("dpkg", "--print-architecture").strip()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, True)

    def setUp(self):
        self.assertEqual(1, len(self.debs), "cpack makes one package")

    def field(self, name):
        return run("dpkg-deb", "--field", self.deb, name).rstrip("\n")

    def test_file_name_version_and_architecture(self):
        self.assertEqual("%s_%s_%s.deb" % (PACKAGE, self.version, self.arch), os.path.basename(self.deb))
        self.assertEqual(PACKAGE, self.field("Package"))
        self.assertEqual(self.version, self.field("Version"))
        self.assertEqual(self.arch, self.field("Architecture"))

    def test_control_fields(self):
        self.assertEqual("utils", self.field("Section"))
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^@<> ]+@[^@<> ]+>$")
        summary, *extended = self.field("Description").split("\n")
        self.assertTrue(summary.strip() and len(summary) < 80, summary)
        self.assertGreater(len(extended), 2, "an extended description")
        for line in extended:
            self.assertTrue(line.startswith(" ") and len(line) <= 80, repr(line))

    def test_depends_names_the_packages_of_the_libraries_the_binary_links(self):
        depends = {}
        for item in self.field("Depends").split(","):
            found = re.fullmatch(r"\s*([a-z0-9][a-z0-9.+-]*)(?:\s*\((>=|=|>>) ([^)]+)\))?\s*", item)
            self.assertIsNotNone(found, item)
            depends[found.group(1)] = found.group(3)
        # Where the loader finds each library, and which package of this
        # machine holds that file.
        linked = dict(re.findall(r"^\s*(\S+) => (/\S+)", run("ldd", cs.TOOL), re.M))
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]", run("readelf", "-dW", cs.TOOL))
        self.assertTrue(needed)
        for library in needed:
            with self.subTest(library=library):
                path = os.path.realpath(linked[library])
                owners = set()
                for line in run("dpkg", "-S", "*/" + library).splitlines():
                    packages, _, where = line.partition(": ")
                    if os.path.realpath(where) == path:
                        owners |= {p.strip().split(":")[0] for p in packages.split(",")}
                self.assertTrue(owners & set(depends), "%s (from %s) not in Depends: %s" % (library, owners, depends))
                self.assertIsNotNone(depends[(owners & set(depends)).pop()], "a lowest version")

    def contents(self):
        """The package's entries: path (without "./") to (mode, owner)."""
        entries = {}
        for line in run("dpkg-deb", "--contents", self.deb).splitlines():
            mode, owner, _size, _date, _time, path = line.split(None, 5)
            entries[path[2:].rstrip("/")] = (mode, owner)
        return entries

    def test_only_the_tools_files_only_under_usr_bin_and_usr_share(self):
        entries = self.contents()
        self.assertEqual(FILES, {path: mode for path, (mode, _) in entries.items() if not mode.startswith("d")})
        for path, (mode, owner) in entries.items():
            with self.subTest(path=path):
                self.assertEqual("root/root", owner)
                self.assertTrue(path in ("", "usr") or re.match(r"usr/(bin|share)(/|$)", path), path)

    def test_the_binary_is_stripped_and_runs(self):
        unpacked = os.path.join(self.work, "unpacked")
        run("dpkg-deb", "--extract", self.deb, unpacked)
        binary = os.path.join(unpacked, "usr", "bin", PACKAGE)
        self.assertFalse({".debug_info", ".symtab"} & sections(binary))
        self.assertEqual(run(cs.TOOL, "--version"), run(binary, "--version"))

    def test_documents(self):
        unpacked = os.path.join(self.work, "documents")
        run("dpkg-deb", "--extract", self.deb, unpacked)
        doc = os.path.join(unpacked, "usr", "share", "doc", PACKAGE)
        with gzip.open(os.path.join(doc, "README.md.gz")) as f:
            self.assertEqual(cs.read_bytes(os.path.join(cs.SOURCE_ROOT, "README.md")), f.read())
        # The machine-readable form: a header paragraph, then one for the files.
        with open(os.path.join(doc, "copyright"), encoding="utf-8") as f:
            paragraphs = [dict(re.findall(r"^([A-Za-z-]+): ?(.*)$", p, re.M)) for p in f.read().split("\n\n")]
        self.assertEqual("https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
                         paragraphs[0].get("Format"))
        files = [p for p in paragraphs if p.get("Files") == "*"]
        self.assertEqual(1, len(files), paragraphs)
        self.assertIn("Kelvaro", files[0].get("Copyright", ""))
        self.assertTrue(files[0].get("License"))

    def test_installs_and_purges_cleanly_in_a_root_of_its_own(self):
        root = os.path.join(self.work, "root")
        admin = os.path.join(root, "var", "lib", "dpkg")
        for folder in ("info", "updates"):
            os.makedirs(os.path.join(admin, folder))
        cs.write_bytes(os.path.join(admin, "status"), b"")
        on_machine = os.path.exists("/usr/bin/" + PACKAGE)

        # The libraries it depends on are the machine's, not in this
        # root's empty database.
        r = dpkg_in(root, "--force-depends", "--install", self.deb)
        self.assertEqual(0, r.returncode, r.stdout + r.stderr)
        self.assertIn("Status: install ok installed", dpkg_in(root, "--status", PACKAGE).stdout)
        self.assertEqual(set(FILES), files_under(root, leave_out={"var"}))
        self.assertEqual(on_machine, os.path.exists("/usr/bin/" + PACKAGE), "the machine's /usr was not touched")
        listed = [p.lstrip("/") for p in dpkg_in(root, "--listfiles", PACKAGE).stdout.split()]
        self.assertTrue(set(FILES) <= set(listed), listed)

        installed = os.path.join(root, "usr", "bin", PACKAGE)
        self.assertEqual("salvadoc-repair (Salvadoc) %s" % self.version, run(installed, "--version").split("\n")[0])
        self.check_man_page(os.path.join(root, "usr", "share", "man", "man1", PACKAGE + ".1.gz"))

        r = dpkg_in(root, "--purge", PACKAGE)
        self.assertEqual(0, r.returncode, r.stdout + r.stderr)
        self.assertEqual(set(), files_under(root, leave_out={"var"}))
        self.assertEqual(["var"], os.listdir(root), "the package's folders are gone")
        self.assertNotEqual(0, dpkg_in(root, "--status", PACKAGE).returncode)

    def check_man_page(self, page):
        """The page as man renders it: its name line, the synopsis from
        --help's usage line, every option of --help a paragraph of its own,
        and the version."""
        env = dict(os.environ, LC_ALL="C", MANWIDTH="200")
        env.pop("MAN_KEEP_FORMATTING", None)
        text = run("man", "--local-file", page, env=env)
        sections = dict(re.findall(r"^([A-Z][A-Z ]+)\n((?:(?: {7}.*)?\n)+)", text, re.M))
        self.assertEqual("%s - %s" % (PACKAGE, self.field("Description").split("\n")[0]),
                         sections.get("NAME", "").strip())
        help_text = run(cs.TOOL, "--help")
        usage = help_text.split("\n")[0]
        self.assertEqual(usage[len("Usage: "):], sections.get("SYNOPSIS", "").strip())
        options = re.findall(r"^  (--[a-z]+(?: [A-Z]+)?)", help_text, re.M)
        self.assertGreater(len(options), 5)
        for option in options:
            self.assertRegex(sections.get("DESCRIPTION", ""), r"(?m)^ {7}%s(\n| \w)" % re.escape(option))
        self.assertRegex(text.rstrip("\n").split("\n")[-1], r"\bSalvadoc %s\b" % re.escape(self.version))


if __name__ == "__main__":
    cs.main()
