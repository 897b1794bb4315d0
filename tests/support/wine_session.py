"""A Wine prefix of a test's own, driven from the host: made fresh (by the
project's scripts/wine-prefix), one wineserver for the whole session,
Windows programs run in it, its registry read and written, paths between
Windows and the host.

    session = WineSession(prefix_dir, project_dir)
    seconds = session.create()           # a fresh prefix, its server started
    session.run("setup.exe", "/S")
    session.reg_values(r"HKCU\\Software\\Kelvaro\\Salvadoc")
    session.close()                      # ends the session's wineserver

Wine's own services start with the first program of a session and live as
long as the server; they inherit that program's output. So the session
starts them itself, writing nowhere, before anything whose output is read:
otherwise a pipe they hold would keep a reader (or CTest) waiting.
"""
import os
import re
import shutil
import subprocess
import tempfile
import time

# Wine's host integration stays off: no menu entries or file types on the
# host (winemenubuilder), no browser (winebrowser, asked for by closing
# Salvadoc), no .NET or HTML engine installs.
DLL_OVERRIDES = "mscoree,mshtml,winemenubuilder.exe,winebrowser.exe="

# "    Name    REG_SZ    data" in the output of reg query.
_REG_LINE = re.compile(r"^    (.*?)    (REG_[A-Z_]+)    ?(.*)$")


class WineError(RuntimeError):
    pass


class WineSession:
    def __init__(self, prefix, project_dir):
        self.prefix = os.path.abspath(prefix)
        self.project_dir = os.path.abspath(project_dir)
        self.env = dict(os.environ)
        self.env.update(WINEPREFIX=self.prefix, WINEDEBUG="-all", WINEDLLOVERRIDES=DLL_OVERRIDES,
                        SALVADOC_WINEPREFIX=self.prefix)
        self._server = False

    # The session

    def create(self):
        """Makes the prefix afresh and starts its server and services;
        returns the seconds the prefix took to make."""
        if os.path.exists(self.prefix):
            self._quiet(["wineserver", "-k"])
            shutil.rmtree(self.prefix)
        start = time.monotonic()
        self._quiet([os.path.join(self.project_dir, "scripts", "wine-prefix")], check=True, timeout=600)
        seconds = time.monotonic() - start
        self._quiet(["wineserver", "-p"], check=True)
        self._server = True
        self._quiet(["wine", "cmd", "/c", "exit"], timeout=120)
        return seconds

    def close(self):
        """Ends the session's wineserver and every program still running
        in the prefix."""
        if self._server:
            self._quiet(["wineserver", "-k"])
            self._server = False

    def _quiet(self, args, check=False, timeout=120):
        result = subprocess.run(args, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, timeout=timeout)
        if check and result.returncode != 0:
            raise WineError("%s failed with status %d" % (" ".join(args), result.returncode))
        return result

    # Programs

    def run(self, *args, timeout=120, cwd=None):
        """Runs a Windows program (a host path or a Windows path) and waits
        for it; returns the CompletedProcess, output as text.

        The output is caught in files, not pipes: a process the program
        starts may outlive it with the output inherited (Wine's desktop
        process starts with the first program that needs the desktop, which
        under load may be this one), and a pipe it holds would keep the
        reader waiting for an end of file after the program has ended."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            result = subprocess.run(["wine"] + list(args), env=self.env, cwd=cwd, stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=err, timeout=timeout)
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(result.args, result.returncode,
                                               out.read().decode("utf-8", "replace"),
                                               err.read().decode("utf-8", "replace"))

    def start(self, *args, cwd=None):
        """Starts a Windows program without waiting; returns the Popen."""
        return subprocess.Popen(["wine"] + list(args), env=self.env, cwd=cwd, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def running_command_lines(self):
        """The command lines of the prefix's running Windows programs, as
        Wine shows them to the host (the Windows command line)."""
        lines = []
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open("/proc/%s/environ" % pid, "rb") as f:
                    if ("WINEPREFIX=%s" % self.prefix).encode() not in f.read().split(b"\0"):
                        continue
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    lines.append(f.read().replace(b"\0", b" ").decode("utf-8", "replace").strip())
            except OSError:
                continue
        return lines

    # Paths

    def unix_path(self, windows_path):
        return self._winepath("-u", windows_path)

    def windows_path(self, unix_path):
        return self._winepath("-w", unix_path)

    def _winepath(self, direction, path):
        result = self.run("winepath", direction, path)
        converted = result.stdout.strip()
        if result.returncode != 0 or not converted:
            raise WineError("winepath %s %s: %s" % (direction, path, result.stderr.strip()))
        return converted

    # The registry

    def reg_values(self, key):
        """The values of a key as {name: (type, data)}, data as reg query
        prints it ("0x5" for a DWORD); None when the key does not exist."""
        result = self.run("reg", "query", key)
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.replace("\r", "").split("\n"):
            match = _REG_LINE.match(line)
            if match:
                values[match.group(1)] = (match.group(2), match.group(3))
        return values

    def reg_exists(self, key):
        return self.reg_values(key) is not None

    def reg_set(self, key, name, data, kind="REG_SZ"):
        result = self.run("reg", "add", key, "/v", name, "/t", kind, "/d", data, "/f")
        if result.returncode != 0:
            raise WineError("reg add %s /v %s: %s" % (key, name, result.stderr.strip()))

    def reg_delete(self, key, name=None):
        """Deletes a value, or the whole key when no name is given; a
        missing one is no error."""
        args = ["reg", "delete", key] + (["/v", name] if name is not None else []) + ["/f"]
        self.run(*args)

    def reg_import(self, text):
        """Imports a REGEDIT4 text (backslashes and quotes in data escaped)."""
        with tempfile.NamedTemporaryFile("w", suffix=".reg", delete=False, encoding="ascii") as f:
            f.write(text)
            path = f.name
        try:
            result = self.run("reg", "import", self.windows_path(path))
            if result.returncode != 0:
                raise WineError("reg import: %s" % result.stderr.strip())
        finally:
            os.unlink(path)

    def shell_folder(self, name):
        """A folder of the user's as the shell gives it ("Personal",
        "Programs", "Local AppData", ...)."""
        values = self.reg_values(r"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders") or {}
        if name not in values:
            raise WineError("the prefix has no shell folder %s" % name)
        return values[name][1]


def reg_string(text):
    """A REGEDIT4 string's data: backslashes and quotes escaped."""
    return text.replace("\\", "\\\\").replace('"', '\\"')
