#!/usr/bin/python3
"""salvadoc-repair over the whole damage corpus, judged by olefile, an
independent reader. Every file it calls "Repaired" must give every stream
of its sound original, equal by SHA-256: a wrong "Repaired" is the worst
failure the tool can have. Every other file must be reported, with the
output still written. By default every sound and damaged file comes back;
the recovery rate of the default and of --classic is printed.

Run as: test_corpus_repair.py TOOL FIXTURE_DIR --corpus SALVADOC_CORPUS
"""
import hashlib
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_support as cs  # noqa: E402

NOT_OPENING = "header rebuilt, but the file does not read as a compound file: "


def sha256(data):
    return hashlib.sha256(data).hexdigest()


class CorpusRepair(cs.ToolTestCase):
    @classmethod
    def setUpClass(cls):
        cls.corpus = tempfile.mkdtemp(prefix="salvadoc-corpus-repair-")
        cls.entries = cs.write_corpus(cls.corpus)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.corpus, True)

    def original_streams(self, entry):
        """The streams of the sound file an entry comes from, by path, as
        SHA-256; None for made-up garbage."""
        if entry["streams"]:
            return {s["path"]: s["sha256"] for s in entry["streams"]}
        for e in self.entries:
            if e["kind"] == "sound" and e["variant"] == entry["variant"]:
                return {s["path"]: s["sha256"] for s in e["streams"]}
        return None

    def repair_corpus(self, *mode):
        """Runs the tool over every corpus file; the outcome per file: the
        tool's word and olefile's streams (or None) of the output."""
        out = self.path("out" + "".join(mode))
        os.mkdir(out)
        files = [os.path.join(self.corpus, e["file"]) for e in self.entries]
        r = self.run_tool(*mode, "--suffix", "", "--out", out, *files)
        said = dict(line.split(": ", 1) for line in r.stdout.splitlines() if not line.startswith("  "))
        outcomes = {}
        for e in self.entries:
            path = os.path.join(out, e["file"])
            self.assertIn(path, said, "%s: no line, or no output" % e["file"])
            self.assertTrue(said[path] == "Repaired" or said[path].startswith(NOT_OPENING),
                            "%s: %s" % (e["file"], said[path]))
            try:
                got = {p: sha256(d) for p, d in cs.streams_of(cs.read_bytes(path)).items()}
            except Exception:  # olefile raises plain exceptions of several kinds
                got = None
            outcomes[e["file"]] = (said[path] == "Repaired", got)
        self.assertEqual(0 if all(ok for ok, _ in outcomes.values()) else 1, r.returncode)
        return outcomes

    def check_and_count(self, outcomes, label):
        recovered = {"sound": 0, "damaged": 0, "garbage": 0}
        total = {"sound": 0, "damaged": 0, "garbage": 0}
        for e in self.entries:
            repaired, got = outcomes[e["file"]]
            total[e["kind"]] += 1
            if not repaired:
                continue
            with self.subTest(file=e["file"], mode=label):
                self.assertEqual(self.original_streams(e), got, "called repaired, but not the original")
            recovered[e["kind"]] += 1
        sys.stderr.write("%s: recovered sound %d of %d, damaged %d of %d, garbage %d of %d\n" % (
            label, recovered["sound"], total["sound"], recovered["damaged"], total["damaged"],
            recovered["garbage"], total["garbage"]))
        return recovered, total

    def test_the_rebuild_brings_every_damaged_file_back(self):
        recovered, total = self.check_and_count(self.repair_corpus(), "rebuild")
        self.assertEqual(total["sound"], recovered["sound"])
        self.assertEqual(total["damaged"], recovered["damaged"])

    def test_the_classic_repair_is_never_wrongly_called_repaired(self):
        recovered, total = self.check_and_count(self.repair_corpus("--classic"), "classic")
        self.assertLess(recovered["damaged"], total["damaged"], "the corpus holds what the classic repair cannot undo")


if __name__ == "__main__":
    cs.main()
