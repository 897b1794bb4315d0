#!/usr/bin/python3
"""salvadoc-repair over the whole damage corpus, judged by olefile, an
independent reader. Every file it calls "Repaired" must give every stream
of its sound original, equal by SHA-256: a wrong "Repaired" is the worst
failure the tool can have. Every other file must be reported, with the
output still written; or, where its sound file keeps another save's
directory that nothing orders, said to be a save that may not be the latest
(or one of several that nothing tells apart, and then not written). By
default every other sound and damaged file comes back; the recovery rate
of the default and of --classic is printed.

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
# What the default mode says of a file whose rebuilt header did not open:
# a new file with what could be brought back.
SALVAGED = "salvaged: "
# What the default mode says of a save that may not be the document.
NOT_THE_LATEST = ("an earlier save was brought back; the latest changes are lost (",
                  "header rebuilt from a save that may not be the latest: ",
                  "salvaged from a save that may not be the latest: ")
UNDECIDED = " saves fit ("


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
        """Runs the tool over every corpus file; the outcome per file: what
        the tool said ("repaired", "salvaged", "not opening", "not the latest"
        or "undecided") and olefile's streams (or None) of the output."""
        out = self.path("out" + "".join(mode))
        os.mkdir(out)
        files = [os.path.join(self.corpus, e["file"]) for e in self.entries]
        r = self.run_tool(*mode, "--suffix", "", "--out", out, *files)
        said = dict(line.split(": ", 1) for line in r.stdout.splitlines() if not line.startswith("  "))
        outcomes = {}
        for e in self.entries:
            source = os.path.join(self.corpus, e["file"])
            if source in said:
                self.assertTrue(said[source].startswith("failed: ") and UNDECIDED in said[source],
                                "%s: %s" % (e["file"], said[source]))
                outcomes[e["file"]] = ("undecided", None)
                continue
            path = os.path.join(out, e["file"])
            self.assertIn(path, said, "%s: no line, or no output" % e["file"])
            word = said[path]
            if word == "Repaired":
                outcome = "repaired"
            elif word.startswith(NOT_OPENING):
                outcome = "not opening"
            elif word.startswith(SALVAGED):
                outcome = "salvaged"
            else:
                self.assertTrue(word.startswith(NOT_THE_LATEST), "%s: %s" % (e["file"], word))
                outcome = "not the latest"
            try:
                got = {p: sha256(d) for p, d in cs.streams_of(cs.read_bytes(path)).items()}
            except Exception:  # olefile raises plain exceptions of several kinds
                got = None
            outcomes[e["file"]] = (outcome, got)
        self.assertEqual(0 if all(o == "repaired" for o, _ in outcomes.values()) else 1, r.returncode)
        return outcomes

    def check_and_count(self, outcomes, label):
        recovered = {"sound": 0, "damaged": 0, "garbage": 0}
        cautioned = {"sound": 0, "damaged": 0, "garbage": 0}
        total = {"sound": 0, "damaged": 0, "garbage": 0}
        for e in self.entries:
            outcome, got = outcomes[e["file"]]
            total[e["kind"]] += 1
            if outcome in ("not the latest", "undecided"):
                with self.subTest(file=e["file"], mode=label):
                    self.assertTrue(e["unordered_saves"], "said not to be the latest save, with no other save beside it")
                cautioned[e["kind"]] += 1
                continue
            if outcome == "salvaged":
                with self.subTest(file=e["file"], mode=label):
                    self.assertIsNotNone(got, "salvaged into a file an independent reader cannot read")
                continue
            if outcome != "repaired":
                continue
            with self.subTest(file=e["file"], mode=label):
                self.assertEqual(self.original_streams(e), got, "called repaired, but not the original")
            recovered[e["kind"]] += 1
        sys.stderr.write("%s: recovered sound %d of %d, damaged %d of %d (%d more said to be saves that nothing "
                         "orders), garbage %d of %d\n" % (
                             label, recovered["sound"], total["sound"], recovered["damaged"], total["damaged"],
                             cautioned["damaged"], recovered["garbage"], total["garbage"]))
        return recovered, cautioned, total

    def test_the_rebuild_brings_every_damaged_file_back(self):
        recovered, cautioned, total = self.check_and_count(self.repair_corpus(), "rebuild")
        self.assertEqual(total["sound"], recovered["sound"])
        self.assertEqual(total["damaged"], recovered["damaged"] + cautioned["damaged"])

    def test_the_classic_repair_is_never_wrongly_called_repaired(self):
        recovered, cautioned, total = self.check_and_count(self.repair_corpus("--classic"), "classic")
        self.assertEqual(0, sum(cautioned.values()), "the classic repair says nothing of saves")
        self.assertLess(recovered["damaged"], total["damaged"], "the corpus holds what the classic repair cannot undo")


if __name__ == "__main__":
    cs.main()
