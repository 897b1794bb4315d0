#!/usr/bin/python3
"""Real documents through salvadoc-repair: each fixture is damaged in the
ways of the tables below, repaired by the tool, and read back with olefile.

By default the tool leaves a file that opens as it is, and otherwise
rebuilds the header from the file's structure: the sound file comes out
byte for byte, a damaged header the reader still takes stays as it is, and
every other damage of the tables gives the sound file's header as the
rebuild writes it, with every stream read back equal to the sound file's.

With --classic it makes the Windows program's repair. Damages that repair
undoes must give the very header it gives the sound file; damages it
cannot undo are tests too: they assert what it does with them, and each
says why it cannot do better. Either way the tool says "Repaired" only
for a file that olefile reads back whole.

Run one fixture with `-k Letter` (or Report, Picture, Gallery).
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_support as cs  # noqa: E402
from cli_support import ToolTestCase  # noqa: E402


def put(offset, value):
    def damage(h, sound):
        cs.set32(h, offset, value(sound) if callable(value) else value)
    return damage


def fill(offset, data):
    def damage(h, sound):
        h[offset:offset + len(data)] = data
    return damage


def several(*damages):
    def damage(h, sound):
        for d in damages:
            d(h, sound)
    return damage


def nfat(sound):
    return cs.get32(sound, cs.NUMBER_OF_FAT_SECTORS)


TEXT_SECTOR = 5   # inside the WordDocument stream in every fixture

# Damages the classic repair undoes in every fixture.
RESTORED = {
    "signature_zeroed": fill(0x00, bytes(8)),
    "clsid_garbage": fill(0x08, b"garbage-garbage!"),
    "versions_garbage": fill(0x18, b"\x00\x01\x04\x00"),
    "byte_order_swapped": fill(0x1C, b"\xFF\xFE"),
    "sector_shifts_garbage": fill(0x1E, b"\x0C\x00\x00\x00"),
    "reserved_garbage": fill(0x22, b"\x01\x02\x03\x04\x05\x06"),
    "identification_zeroed": fill(0x00, bytes(0x2C)),
    "directory_sector_count_garbage": put(0x28, 5),
    "transaction_signature_garbage": put(0x34, 0x12345678),
    "mini_stream_cutoff_zero": put(0x38, 0),
    # The count of DIFAT entries up to the first FREESECT raises it again.
    "fat_count_zero": put(cs.NUMBER_OF_FAT_SECTORS, 0),
    "fat_count_one_low": put(cs.NUMBER_OF_FAT_SECTORS, lambda s: nfat(s) - 1),
    # Out of range becomes 1; sector 1 is no FAT sector, so the scan takes
    # the second sector that matches FAT ordinal 0: the mini FAT.
    "mini_fat_location_endofchain": put(cs.FIRST_MINI_FAT_SECTOR, cs.ENDOFCHAIN),
    "mini_fat_location_text_sector": put(cs.FIRST_MINI_FAT_SECTOR, TEXT_SECTOR),
    "mini_fat_count_wrong": put(cs.NUMBER_OF_MINI_FAT_SECTORS, 7),
    "difat_count_stray": put(cs.NUMBER_OF_DIFAT_SECTORS, 3),
    # Out of range becomes 0, and sector 0 is where LibreOffice puts the
    # first FAT sector.
    "difat0_out_of_range": put(cs.difat(0), 0xDEADBEEF),
    "difat0_freesect": put(cs.difat(0), cs.FREESECT),
    "sample_damages": several(fill(0x00, bytes(8)), fill(0x1C, b"\x00\x00"),
                              put(cs.NUMBER_OF_FAT_SECTORS, 0), put(cs.FIRST_MINI_FAT_SECTOR, cs.ENDOFCHAIN),
                              put(cs.NUMBER_OF_MINI_FAT_SECTORS, 7), put(cs.NUMBER_OF_DIFAT_SECTORS, 3),
                              put(cs.difat(0), 0xDEADBEEF)),
}

# Undone only where the FAT is one sector: the DIFAT refill finds sector 0
# for entry 0 and stops at entry 1, which holds FREESECT.
RESTORED_SINGLE_FAT = {
    "difat0_text_sector": put(cs.difat(0), TEXT_SECTOR),
}

# Damages the classic repair cannot undo, each with the check of what it
# does. The rebuild undoes them all.
UNRESTORED = {
    # The count is raised by the repair, never lowered.
    "fat_count_raised": put(cs.NUMBER_OF_FAT_SECTORS, lambda s: nfat(s) + 5),
    # LibreOffice leaves a freed early copy of the (empty) root entry in
    # sector 1; the directory scan finds it before the real directory.
    "directory_location_endofchain": put(cs.FIRST_DIRECTORY_SECTOR, cs.ENDOFCHAIN),
    "directory_location_text_sector": put(cs.FIRST_DIRECTORY_SECTOR, TEXT_SECTOR),
    # Sector 0 (the FAT) looks like a FAT sector, so the repair keeps it.
    "mini_fat_location_on_fat": put(cs.FIRST_MINI_FAT_SECTOR, 0),
    # Never written by the repair; readers ignore it while the count is 0.
    "difat_location_garbage": put(cs.FIRST_DIFAT_SECTOR, 0x1234),
    "header_zeroed": fill(0, bytes(512)),
    "header_all_ff": fill(0, b"\xFF" * 512),
}

UNRESTORED_SINGLE_FAT = {
    # A non-FREESECT DIFAT[1] counts as a second FAT sector.
    "difat1_garbage": put(cs.difat(1), 0xDEADBEEF),
}

UNRESTORED_MULTI_FAT = {
    # The refill finds sector 0 for entry 0, but for entry 1 the mostly
    # free mini FAT (sector 2) matches ordinal 1 before the real sector 128.
    "difat0_text_sector": put(cs.difat(0), TEXT_SECTOR),
    # DIFAT[0] is sound, so there is no refill: later entries are kept.
    "difat1_garbage": put(cs.difat(1), 0xDEADBEEF),
    "difat_tail_lost": fill(cs.difat(1), b"\xFF" * (4 * 108)),
}

# The lines of --explain that say what the rebuild found.
FOUND = {"FAT", "DIFAT", "directory", "mini FAT"}

# Header fields the classic repair changes in the sound fixtures.
SOUND_CHANGES = {
    "letter.doc": ["Minor Version"],
    # Two text sectors of report.doc look like FAT sectors, so the count of
    # FAT and mini FAT sectors comes out 7 instead of 5.
    "report.doc": ["Minor Version", "Number of Mini FAT Sectors"],
    "picture.doc": ["Minor Version"],
    "gallery.doc": ["Minor Version"],
}


class RealDocument:
    FIXTURE = None

    def setUp(self):
        super().setUp()
        self.sound = cs.read_bytes(cs.fixture(self.FIXTURE))
        self.sound_streams = cs.streams_of(self.sound)
        self.single_fat = nfat(self.sound) == 1
        self.assertTrue(self.sound_streams)

    def damages(self):
        restored = dict(RESTORED, **(RESTORED_SINGLE_FAT if self.single_fat else {}))
        unrestored = dict(UNRESTORED, **(UNRESTORED_SINGLE_FAT if self.single_fat else UNRESTORED_MULTI_FAT))
        return restored, unrestored

    def repair_all(self, damages, *mode):
        """Writes one damaged copy per damage plus the sound file, repairs
        them all in one run of the tool (in the mode given); returns the
        repaired bytes by name. Every output that the tool calls repaired
        must read back whole; the exit status says whether all did."""
        os.makedirs(self.path("in"))
        names = ["sound"]
        cs.write_bytes(self.path("in", "sound.doc"), self.sound)
        for name, damage in damages.items():
            header = bytearray(self.sound[:512])
            damage(header, self.sound)
            self.assertNotEqual(self.sound[:512], bytes(header), "%s damages nothing" % name)
            cs.write_bytes(self.path("in", name + ".doc"), bytes(header) + self.sound[512:])
            names.append(name)
        os.makedirs(self.path("out"))
        r = self.run_tool(*mode, "--suffix", "", "--out", self.path("out"),
                          *[self.path("in", n + ".doc") for n in names])
        lines = dict(line.split(": ", 1) for line in r.stdout.splitlines())
        repaired = {n: cs.read_bytes(self.path("out", n + ".doc")) for n in names}
        for n, data in repaired.items():
            self.assertEqual(self.sound[512:], data[512:], "%s: the repair wrote past the header" % n)
            said = lines[self.path("out", n + ".doc")]
            if said == "Repaired":
                self.assertEqual(self.sound_streams, self.streams_or_error(data),
                                 "%s: called repaired, but it does not read back whole" % n)
            else:
                self.assertTrue(said.startswith("header rebuilt, but the file does not read as a compound file: "),
                                "%s: %s" % (n, said))
        all_repaired = all(v == "Repaired" for v in lines.values())
        self.assertEqual(0 if all_repaired else 1, r.returncode, r.stdout + r.stderr)
        return repaired, lines

    def streams_or_error(self, data):
        try:
            return cs.streams_of(data)
        except Exception as e:  # olefile raises plain exceptions of several kinds
            return e

    def assert_not_read_back(self, data):
        got = self.streams_or_error(data)
        self.assertNotEqual(self.sound_streams, got, "streams unexpectedly read back whole")

    def test_sound_file_keeps_its_streams(self):
        os.mkdir(self.path("in"))
        source = self.path("in", self.FIXTURE)
        cs.write_bytes(source, self.sound)
        repaired_path = self.path(self.FIXTURE.replace(".doc", "_repaired.doc"))
        # The default mode leaves a file that opens as it is, byte for byte.
        r = self.run_tool("--explain", "--out", self.work, source)
        self.assertEqual(0, r.returncode, r.stdout + r.stderr)
        self.assertEqual(["header", "no header field changed"],
                         [line.strip().split(":")[0] for line in r.stdout.splitlines()[1:]])
        self.assertEqual(self.sound, cs.read_bytes(repaired_path))
        # The classic repair rebuilds it all the same.
        r = self.run_tool("--classic", "--explain", "--force", "--out", self.work, source)
        self.assertEqual(0, r.returncode, r.stdout + r.stderr)
        changed = [line.strip().split(":")[0] for line in r.stdout.splitlines()[1:]]
        self.assertEqual(SOUND_CHANGES[self.FIXTURE], changed)
        self.assertEqual(self.sound_streams, cs.streams_of(cs.read_bytes(repaired_path)))

    def test_every_damage_is_undone_by_the_rebuild(self):
        restored, unrestored = self.damages()
        damages = dict(restored, **unrestored)
        repaired, lines = self.repair_all(damages)
        # A damaged header the reader still takes is left as it is; any
        # other comes back as the rebuild writes the sound file's: the same
        # but for the version, 0x003E where LibreOffice writes 0x003B.
        rebuilt = bytearray(self.sound[:512])
        rebuilt[0x18:0x1A] = b"\x3E\x00"
        inputs = [self.path("in", name + ".doc") for name in damages]
        checked = self.run_tool("--check", *inputs).stdout.splitlines()
        opens = {line.split(": ", 1)[0] for line in checked if line.split(": ", 1)[1].startswith("opens")}
        for name in damages:
            with self.subTest(damage=name):
                self.assertEqual("Repaired", lines[self.path("out", name + ".doc")])
                if self.path("in", name + ".doc") in opens:
                    self.assertEqual(cs.read_bytes(self.path("in", name + ".doc")), repaired[name])
                else:
                    self.assertEqual(bytes(rebuilt), repaired[name][:512])

    def test_restored_damages(self):
        restored, _ = self.damages()
        repaired, _ = self.repair_all(restored, "--classic")
        for name in restored:
            with self.subTest(damage=name):
                self.assertEqual(repaired["sound"][:512], repaired[name][:512])
                self.assertEqual(self.sound_streams, cs.streams_of(repaired[name]))

    def test_unrestored_damages(self):
        _, unrestored = self.damages()
        repaired, _ = self.repair_all(unrestored, "--classic")
        base = repaired["sound"]
        for name in unrestored:
            with self.subTest(damage=name):
                getattr(self, "check_" + name)(repaired[name], base)

    # What the repair does with the damages it cannot undo.

    def check_fat_count_raised(self, rep, base):
        self.assertEqual(nfat(self.sound) + 5, cs.get32(rep, cs.NUMBER_OF_FAT_SECTORS))
        # The mini FAT count is derived from the wrong count and comes out 5 short.
        self.assertEqual((cs.get32(base, cs.NUMBER_OF_MINI_FAT_SECTORS) - 5) & 0xFFFFFFFF,
                         cs.get32(rep, cs.NUMBER_OF_MINI_FAT_SECTORS))
        # Readers follow the DIFAT's entries and chains, so the streams survive.
        self.assertEqual(self.sound_streams, cs.streams_of(rep))

    def assert_stale_root_chosen(self, rep):
        stale = self.sound[2 * 512:3 * 512]
        self.assertEqual("Root Entry", stale[:20].decode("utf-16-le"))
        self.assertEqual(1, cs.get32(rep, cs.FIRST_DIRECTORY_SECTOR))
        self.assertEqual({}, cs.streams_of(rep), "the stale root has no children")

    def check_directory_location_endofchain(self, rep, base):
        self.assert_stale_root_chosen(rep)
        self.assertEqual(base[:0x30], rep[:0x30])
        self.assertEqual(base[0x34:512], rep[0x34:512])

    def check_directory_location_text_sector(self, rep, base):
        self.check_directory_location_endofchain(rep, base)

    def check_mini_fat_location_on_fat(self, rep, base):
        self.assertEqual(0, cs.get32(rep, cs.FIRST_MINI_FAT_SECTOR))
        got = cs.streams_of(rep)
        cutoff = 4096
        for name, data in self.sound_streams.items():
            if len(data) >= cutoff:   # kept in regular sectors: unharmed
                self.assertEqual(data, got[name], name)
        self.assertTrue(any(got[n] != d for n, d in self.sound_streams.items() if len(d) < cutoff),
                        "the small streams should come out wrong")

    def check_difat_location_garbage(self, rep, base):
        self.assertEqual(0x1234, cs.get32(rep, cs.FIRST_DIFAT_SECTOR))
        self.assertEqual(self.sound_streams, cs.streams_of(rep))

    def check_header_zeroed(self, rep, base):
        # No DIFAT entry holds FREESECT, so all 109 count as FAT sectors,
        # and entries 1 to 108 keep their zeros.
        self.assertEqual(bytes(4 * 108), rep[cs.difat(1):512])
        self.assertEqual(0, cs.get32(rep, cs.difat(0)))
        self.assertEqual(0, cs.get32(rep, cs.FIRST_MINI_FAT_SECTOR), "sector 0 looks like a FAT sector")
        self.assert_stale_root_chosen(rep)

    def check_header_all_ff(self, rep, base):
        self.assertEqual(0xFFFFFFFF, cs.get32(rep, cs.NUMBER_OF_FAT_SECTORS), "never lowered")
        self.assertEqual(0, cs.get32(rep, cs.difat(0)))
        self.assertEqual(b"\xFF" * (4 * 108), rep[cs.difat(1):512])
        self.assertIsInstance(self.streams_or_error(rep), Exception)

    def check_difat1_garbage(self, rep, base):
        self.assertEqual(0xDEADBEEF, cs.get32(rep, cs.difat(1)))
        self.assertEqual(max(2, nfat(self.sound)), cs.get32(rep, cs.NUMBER_OF_FAT_SECTORS))
        self.assert_not_read_back(rep)

    def check_difat0_text_sector(self, rep, base):
        self.assertEqual(0, cs.get32(rep, cs.difat(0)))
        self.assertEqual(cs.get32(self.sound, cs.FIRST_MINI_FAT_SECTOR), cs.get32(rep, cs.difat(1)))
        self.assert_not_read_back(rep)

    def check_difat_tail_lost(self, rep, base):
        self.assertEqual(nfat(self.sound), cs.get32(rep, cs.NUMBER_OF_FAT_SECTORS))
        self.assertEqual(b"\xFF" * (4 * 108), rep[cs.difat(1):512])
        self.assert_not_read_back(rep)


class Letter(RealDocument, ToolTestCase):
    FIXTURE = "letter.doc"


class Report(RealDocument, ToolTestCase):
    FIXTURE = "report.doc"


class Picture(RealDocument, ToolTestCase):
    FIXTURE = "picture.doc"


class Gallery(RealDocument, ToolTestCase):
    FIXTURE = "gallery.doc"


if __name__ == "__main__":
    cs.main()
