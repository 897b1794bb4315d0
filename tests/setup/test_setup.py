"""The setup program under Wine, in a fresh Wine prefix of this test's own
(never the project's): a silent install puts the files, the Start-menu
shortcut, the uninstall entry and the settings key in place; the program,
started by its shortcut, finds its help file; an upgrade replaces the files
and keeps what the user set; a silent uninstall takes away everything the
setup put in place.

    test_setup.py --setup EXE --packed FILE... --recorder EXE --driver EXE
                  --version-info EXE --prefix DIR --project DIR --version V
                  [unittest arguments]

The packed files are those the setup program was made from. Without a
display the test starts a virtual one for itself.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from shell_link import read_shell_link  # noqa: E402
from wine_session import WineSession, reg_string  # noqa: E402

TITLE = "Kelvaro Salvadoc Version 5.0.1"
ID_HELP_CONTENTS = 61210
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Salvadoc"
SETTINGS_KEY = r"HKCU\Software\Kelvaro\Salvadoc"
MAKER_KEY = r"HKCU\Software\Kelvaro"
UNINSTALLER = "Uninstall.exe"
# Bounds of the waits on other processes; generous, they end far sooner.
WINDOW_WAIT_S = 60
RECORD_WAIT_S = 30
UNINSTALL_WAIT_S = 60

ARGS = None
SESSION = None
RECORD = None       # where the .chm recorder writes what the shell opened
FIGURES = {}


def packed(name):
    """The file the setup program packed as name."""
    for path in ARGS.packed:
        if os.path.basename(path) == name:
            return path
    raise KeyError(name)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def default_folder():
    return SESSION.shell_folder("Local AppData") + r"\Programs\Salvadoc"


def shortcut_file():
    return SESSION.unix_path(SESSION.shell_folder("Programs") + r"\Salvadoc.lnk")


def install(*options):
    """Runs the setup program silently (with /D=FOLDER among the options
    to choose the folder); returns its time in seconds."""
    start = time.monotonic()
    result = SESSION.run(ARGS.setup, "/S", *options, timeout=300)
    seconds = time.monotonic() - start
    if result.returncode != 0:
        raise AssertionError("the silent install ended with status %d: %s" % (result.returncode, result.stderr))
    return seconds


def uninstall():
    """Runs the uninstall entry's quiet command, as Windows does, and waits
    for the uninstaller to end. NSIS's uninstaller copies itself into the
    temporary folder, starts the copy on the install folder and returns at
    once; the copy deletes the uninstaller it came from first."""
    values = SESSION.reg_values(UNINSTALL_KEY)
    if not values or "QuietUninstallString" not in values:
        raise AssertionError("no quiet uninstall command in the uninstall entry: %r" % values)
    command = values["QuietUninstallString"][1]
    match = re.match(r'^"([^"]+)"((?: +\S+)*)$', command)
    if not match:
        raise AssertionError("quiet uninstall command not understood: %r" % command)
    program, options = match.group(1), match.group(2).split()
    folder = program.rsplit("\\", 1)[0]
    uninstaller = SESSION.unix_path(program)
    result = SESSION.run(program, *options)
    if result.returncode != 0:
        raise AssertionError("the uninstaller ended with status %d: %s" % (result.returncode, result.stderr))

    def running():
        return [line for line in SESSION.running_command_lines() if "_?=" + folder in line]

    deadline = time.monotonic() + UNINSTALL_WAIT_S
    while os.path.exists(uninstaller) or running():
        if time.monotonic() > deadline:
            raise AssertionError("the uninstaller did not end within %d s (%s still there, running: %r)"
                                 % (UNINSTALL_WAIT_S, uninstaller, running()))
        time.sleep(0.1)


def remove_installation():
    """Back to a user who never installed Salvadoc: the installed copy
    uninstalled, and no key of the maker's."""
    if SESSION.reg_exists(UNINSTALL_KEY):
        uninstall()
    SESSION.reg_delete(MAKER_KEY)


def version_info(windows_program):
    """The version information of a program, as Windows reads it."""
    result = SESSION.run(ARGS.version_info, windows_program)
    if result.returncode != 0:
        raise AssertionError("no version information in %s" % windows_program)
    return dict(line.split("=", 1) for line in result.stdout.replace("\r", "").splitlines() if "=" in line)


def folder_kib(path):
    return sum(os.path.getsize(os.path.join(path, name)) for name in os.listdir(path)) / 1024.0


class FreshInstallTest(unittest.TestCase):
    """A user who never had Salvadoc runs the setup program silently."""

    @classmethod
    def setUpClass(cls):
        remove_installation()
        FIGURES["silent install (s)"] = install()
        cls.folder = default_folder()
        cls.unix_folder = SESSION.unix_path(cls.folder)

    def test_files_in_place(self):
        for name in ("Salvadoc.exe", "salvadoc-repair.exe", "help.chm"):
            with self.subTest(name):
                installed = os.path.join(self.unix_folder, name)
                self.assertTrue(os.path.isfile(installed), "%s not installed in %s" % (name, self.folder))
                self.assertEqual(read(installed), read(packed(name)), "%s differs from the one packed" % name)
        self.assertTrue(os.path.isfile(os.path.join(self.unix_folder, UNINSTALLER)))

    def test_settings_key_made_with_first_values(self):
        documents = SESSION.shell_folder("Personal")
        values = SESSION.reg_values(SETTINGS_KEY)
        self.assertEqual(values, {"SaveFolder": ("REG_SZ", documents + "\\"), "Suffix": ("REG_SZ", "_repaired")})
        self.assertTrue(os.path.isdir(SESSION.unix_path(documents)))

    def test_settings_as_the_start_script_makes_them(self):
        # scripts/first-settings gives the README's prefix the same first
        # values; here it makes them on a key of its own.
        key = r"Software\Kelvaro\Salvadoc tests\setup"
        env = dict(SESSION.env, SALVADOC_SETTINGS_KEY=key)
        try:
            subprocess.run([os.path.join(ARGS.project, "scripts", "first-settings")], env=env, check=True,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, timeout=120)
            self.assertEqual(SESSION.reg_values(SETTINGS_KEY), SESSION.reg_values("HKCU\\" + key))
        finally:
            SESSION.reg_delete(r"HKCU\Software\Kelvaro\Salvadoc tests")

    def test_start_menu_shortcut(self):
        path = shortcut_file()
        self.assertTrue(os.path.isfile(path), "no shortcut %s" % path)
        link = read_shell_link(read(path))
        self.assertEqual(link.target, self.folder + r"\Salvadoc.exe")
        # Help opens help.chm relative to the current folder.
        self.assertEqual(link.working_dir, self.folder)
        self.assertEqual(link.arguments or "", "")

    def test_uninstall_entry(self):
        values = SESSION.reg_values(UNINSTALL_KEY)
        self.assertIsNotNone(values, "no uninstall entry")
        major, minor = (int(n) for n in ARGS.version.split(".")[:2])
        uninstaller = self.folder + "\\" + UNINSTALLER
        expected = {
            "DisplayName": ("REG_SZ", "Salvadoc"),
            "Publisher": ("REG_SZ", "Kelvaro"),
            "DisplayVersion": ("REG_SZ", ARGS.version),
            "VersionMajor": ("REG_DWORD", hex(major)),
            "VersionMinor": ("REG_DWORD", hex(minor)),
            "InstallLocation": ("REG_SZ", self.folder),
            "UninstallString": ("REG_SZ", '"%s"' % uninstaller),
            "QuietUninstallString": ("REG_SZ", '"%s" /S' % uninstaller),
            "NoModify": ("REG_DWORD", "0x1"),
            "NoRepair": ("REG_DWORD", "0x1"),
        }
        for name, value in expected.items():
            with self.subTest(name):
                self.assertEqual(values.get(name), value)
        with self.subTest("DisplayIcon"):
            kind, icon = values.get("DisplayIcon", (None, ""))
            self.assertEqual(kind, "REG_SZ")
            self.assertRegex(icon, r"^.*\\Salvadoc\.exe(,0)?$")
            self.assertTrue(os.path.isfile(SESSION.unix_path(icon.split(",")[0])), icon)
        with self.subTest("EstimatedSize"):
            kind, size = values.get("EstimatedSize", (None, "0"))
            self.assertEqual(kind, "REG_DWORD")
            self.assertAlmostEqual(int(size, 16), folder_kib(self.unix_folder), delta=2)

    def test_version_information(self):
        setup = version_info(SESSION.windows_path(ARGS.setup))
        for name, value in (("FixedFileVersion", ARGS.version), ("FixedProductVersion", ARGS.version),
                            ("ProductName", "Salvadoc"), ("CompanyName", "Kelvaro"),
                            ("FileVersion", ARGS.version), ("ProductVersion", ARGS.version)):
            with self.subTest(name):
                self.assertEqual(setup.get(name), value)
        self.assertIn("Salvadoc", setup.get("FileDescription", ""))
        self.assertIn("Kelvaro", setup.get("LegalCopyright", ""))
        # The version the uninstall entry shows is the installed program's.
        program = version_info(self.folder + r"\Salvadoc.exe")
        self.assertEqual(program.get("FixedFileVersion"), ARGS.version)

    def test_help_opens_the_installed_help_file(self):
        # Started as the user starts it, by its shortcut, from a process in
        # another folder; then Help.
        if os.path.exists(RECORD):
            os.unlink(RECORD)
        shortcut = SESSION.windows_path(shortcut_file())
        elsewhere = tempfile.mkdtemp(prefix="salvadoc-setup-")
        program = SESSION.start("start", shortcut, cwd=elsewhere)
        try:
            driven = SESSION.run(ARGS.driver, TITLE, "--wait", str(WINDOW_WAIT_S),
                                 "--command", str(ID_HELP_CONTENTS), timeout=WINDOW_WAIT_S + 60)
            self.assertEqual(driven.returncode, 0, driven.stderr)
            deadline = time.monotonic() + RECORD_WAIT_S
            while not os.path.exists(RECORD) and time.monotonic() < deadline:
                time.sleep(0.1)
            self.assertTrue(os.path.exists(RECORD), "Help asked the shell to open no .chm file")
        finally:
            closed = SESSION.run(ARGS.driver, TITLE, "--close", "--gone", str(WINDOW_WAIT_S),
                                 timeout=WINDOW_WAIT_S + 60)
            program.wait(timeout=60)
            os.rmdir(elsewhere)
        self.assertEqual(closed.returncode, 0, closed.stderr)
        given, full, current = read(RECORD).decode("cp1252").splitlines()
        self.assertEqual(current, self.folder, "the program's current folder")
        self.assertEqual(full, self.folder + r"\help.chm")
        self.assertTrue(os.path.isfile(SESSION.unix_path(full)), "%s (given as %s) does not exist" % (full, given))


class UpgradeTest(unittest.TestCase):
    """The setup program runs again over a copy the user installed in a
    folder of their choice, changed the settings of, and whose files are
    not those of the setup any more."""

    FOLDER = r"C:\Apps\SalvadocHere"
    SAVE_FOLDER = "C:\\Repaired\\"
    SUFFIX = "_fixed"

    @classmethod
    def setUpClass(cls):
        remove_installation()
        install("/D=" + cls.FOLDER)
        cls.unix_folder = SESSION.unix_path(cls.FOLDER)
        SESSION.reg_set(SETTINGS_KEY, "SaveFolder", cls.SAVE_FOLDER)
        SESSION.reg_set(SETTINGS_KEY, "Suffix", cls.SUFFIX)
        with open(os.path.join(cls.unix_folder, "Salvadoc.exe"), "wb") as f:
            f.write(b"MZ an older Salvadoc")
        open(os.path.join(cls.unix_folder, "salvadoc-repair.exe"), "wb").close()
        os.unlink(os.path.join(cls.unix_folder, "help.chm"))
        FIGURES["silent upgrade (s)"] = install()

    @classmethod
    def tearDownClass(cls):
        remove_installation()

    def test_files_replaced_where_the_copy_is(self):
        for name in ("Salvadoc.exe", "salvadoc-repair.exe", "help.chm"):
            with self.subTest(name):
                self.assertEqual(read(os.path.join(self.unix_folder, name)), read(packed(name)))
        self.assertFalse(os.path.exists(SESSION.unix_path(default_folder())),
                         "the upgrade installed a second copy in the default folder")

    def test_entry_and_shortcut_still_name_that_folder(self):
        values = SESSION.reg_values(UNINSTALL_KEY)
        self.assertEqual(values.get("InstallLocation"), ("REG_SZ", self.FOLDER))
        self.assertEqual(read_shell_link(read(shortcut_file())).working_dir, self.FOLDER)

    def test_changed_settings_kept(self):
        self.assertEqual(SESSION.reg_values(SETTINGS_KEY),
                         {"SaveFolder": ("REG_SZ", self.SAVE_FOLDER), "Suffix": ("REG_SZ", self.SUFFIX)})

    def test_key_with_a_value_removed_kept_as_it_is(self):
        # A key that exists is the user's, whatever it holds.
        SESSION.reg_delete(SETTINGS_KEY, "SaveFolder")
        try:
            install()
            self.assertEqual(SESSION.reg_values(SETTINGS_KEY), {"Suffix": ("REG_SZ", self.SUFFIX)})
        finally:
            SESSION.reg_set(SETTINGS_KEY, "SaveFolder", self.SAVE_FOLDER)


class UninstallTest(unittest.TestCase):
    """The quiet uninstall takes away what the setup put in place, and
    nothing of anybody else's."""

    OTHER_KEY = MAKER_KEY + r"\Another program"
    USER_FILE = "my notes.txt"

    def setUp(self):
        remove_installation()

    def tearDown(self):
        remove_installation()
        folder = SESSION.unix_path(default_folder())
        if os.path.isdir(folder):
            shutil.rmtree(folder)

    def files_in(self, folder):
        unix_folder = SESSION.unix_path(folder)
        self.assertTrue(os.path.isdir(unix_folder), "%s is gone" % folder)
        return os.listdir(unix_folder)

    def assert_setup_gone(self, folder, unix_folder):
        for name in ("Salvadoc.exe", "salvadoc-repair.exe", "help.chm", UNINSTALLER):
            self.assertFalse(os.path.exists(os.path.join(unix_folder, name)), name)
        self.assertFalse(os.path.exists(shortcut_file()), "the shortcut is left")
        self.assertFalse(SESSION.reg_exists(UNINSTALL_KEY), "the uninstall entry is left")
        self.assertFalse(SESSION.reg_exists(SETTINGS_KEY), "the settings key is left")

    def test_everything_removed(self):
        install()
        folder = default_folder()
        unix_folder = SESSION.unix_path(folder)
        uninstall()
        self.assert_setup_gone(folder, unix_folder)
        self.assertFalse(os.path.exists(unix_folder), "the install folder is left")
        self.assertFalse(SESSION.reg_exists(MAKER_KEY), "the maker's empty key is left")

    def test_what_is_not_the_setups_stays(self):
        # (what the user left, what is left after the uninstall)
        cases = [
            ("another program's key of the maker's", lambda: SESSION.reg_set(self.OTHER_KEY, "Name", "x"),
             lambda: self.assertEqual(SESSION.reg_values(self.OTHER_KEY), {"Name": ("REG_SZ", "x")})),
            ("a value in the maker's key", lambda: SESSION.reg_set(MAKER_KEY, "Customer", "y"),
             lambda: self.assertEqual(SESSION.reg_values(MAKER_KEY), {"Customer": ("REG_SZ", "y")})),
            ("a file of the user's in the install folder",
             lambda: open(os.path.join(SESSION.unix_path(default_folder()), self.USER_FILE), "w").close(),
             lambda: self.assertEqual(self.files_in(default_folder()), [self.USER_FILE])),
        ]
        for name, leave, left in cases:
            with self.subTest(name):
                remove_installation()
                install()
                folder = default_folder()
                leave()
                uninstall()
                self.assert_setup_gone(folder, SESSION.unix_path(folder))
                left()


def setUpModule():
    global SESSION, RECORD
    SESSION = WineSession(ARGS.prefix, ARGS.project)
    FIGURES["Wine prefix made (s)"] = SESSION.create()
    # .chm files open with the recorder, which writes what it was given.
    RECORD = os.path.join(os.path.dirname(os.path.abspath(ARGS.prefix)), "help-open-record.txt")
    command = '"%s" "%s" "%%1"' % (SESSION.windows_path(ARGS.recorder), SESSION.windows_path(RECORD))
    # Wine's file types are those of HKEY_CLASSES_ROOT only.
    SESSION.reg_import('REGEDIT4\n\n[HKEY_CLASSES_ROOT\\.chm]\n@="SalvadocTests.chm"\n\n'
                       '[HKEY_CLASSES_ROOT\\SalvadocTests.chm\\shell\\open\\command]\n@="%s"\n'
                       % reg_string(command))


def tearDownModule():
    if SESSION:
        SESSION.close()
    FIGURES["setup program (bytes)"] = os.path.getsize(ARGS.setup)
    for name, value in FIGURES.items():
        sys.stderr.write("%s: %s\n" % (name, "%.1f" % value if isinstance(value, float) else value))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--setup", required=True)
    parser.add_argument("--packed", nargs="+", required=True)
    parser.add_argument("--recorder", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--version-info", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--project", required=True)
    parser.add_argument("--version", required=True)
    ARGS, rest = parser.parse_known_args()
    if not os.environ.get("DISPLAY"):
        # The program's window needs a display.
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable] + sys.argv)
    start = time.monotonic()
    program = unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, exit=False)
    sys.stderr.write("test file (s): %.1f\n" % (time.monotonic() - start))
    sys.exit(0 if program.result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
