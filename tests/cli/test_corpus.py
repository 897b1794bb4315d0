#!/usr/bin/python3
"""The damage corpus that salvadoc-corpus writes, held to its manifest by
an independent reader: every sound file opens with olefile and gives every
stream the manifest names, each equal by SHA-256; every damaged file is its
sound file with another header; the garbage is what its name says.

Run as: test_corpus.py TOOL FIXTURE_DIR --corpus SALVADOC_CORPUS
"""
import hashlib
import os
import shutil
import struct
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_support as cs  # noqa: E402


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def png_chunks(data):
    """The chunks of a PNG file as (type, data), each CRC checked."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG signature")
    at, chunks = 8, []
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack_from(">I", data, at + 8 + length)
        if zlib.crc32(kind + body) != crc:
            raise ValueError("bad CRC in %r" % kind)
        chunks.append((kind, body))
        at += 12 + length
    return chunks


class Corpus(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="salvadoc-corpus-test-")
        cls.entries = cs.write_corpus(cls.folder)
        cls.by_file = {e["file"]: e for e in cls.entries}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, True)

    def read(self, name):
        return cs.read_bytes(os.path.join(self.folder, name))

    def of_kind(self, kind):
        return [e for e in self.entries if e["kind"] == kind]

    def expected(self, entry):
        return {s["path"]: s["sha256"] for s in entry["streams"]}

    def test_manifest_names_every_file_once(self):
        self.assertEqual(len(self.entries), len(self.by_file), "a file named twice")
        on_disk = set(os.listdir(self.folder)) - {"manifest.jsonl"}
        self.assertEqual(on_disk, set(self.by_file))
        for e in self.entries:
            self.assertEqual(e["size"], os.path.getsize(os.path.join(self.folder, e["file"])), e["file"])
        kinds = {k: len(self.of_kind(k)) for k in ("sound", "damaged", "garbage")}
        self.assertEqual(len(self.entries), sum(kinds.values()), "an entry of another kind")
        self.assertTrue(all(kinds.values()), kinds)

    def test_every_sound_file_opens_with_olefile_with_every_stream(self):
        sound = self.of_kind("sound")
        # The writer's variants and the four LibreOffice documents.
        self.assertTrue({"letter", "report", "picture", "gallery", "plain", "large-difat"}
                        <= {e["variant"] for e in sound})
        for e in sound:
            with self.subTest(file=e["file"]):
                self.assertTrue(e["streams"])
                got = cs.streams_of(self.read(e["file"]))
                self.assertEqual(self.expected(e), {path: sha256(data) for path, data in got.items()})
                self.assertEqual({s["path"]: s["size"] for s in e["streams"]},
                                 {path: len(data) for path, data in got.items()})

    def test_damaged_files_are_their_sound_file_with_another_header(self):
        for e in self.of_kind("damaged"):
            with self.subTest(file=e["file"]):
                sound_entry = self.by_file["sound-%s.doc" % e["variant"]]
                sound, damaged = self.read(sound_entry["file"]), self.read(e["file"])
                self.assertEqual(sound[512:], damaged[512:])
                self.assertNotEqual(sound[:512], damaged[:512])
                self.assertEqual(self.expected(sound_entry), self.expected(e))
                self.assertIn(e["damage"], e["file"])

    def test_garbage_is_what_its_name_says(self):
        garbage = {e["damage"]: e for e in self.of_kind("garbage") if e["variant"] is None}
        self.assertEqual({"empty", "short_511", "zeros", "all_ff", "random", "png_picture", "text"}, set(garbage))
        data = {name: self.read(e["file"]) for name, e in garbage.items()}
        self.assertEqual(b"", data["empty"])
        self.assertEqual(511, len(data["short_511"]))
        self.assertEqual(bytes(len(data["zeros"])), data["zeros"])
        self.assertEqual(b"\xFF" * len(data["all_ff"]), data["all_ff"])
        self.assertGreater(len(set(data["random"])), 250)
        data["text"].decode("ascii")
        # A valid PNG: its chunks, their CRCs, and image data of the size
        # the header gives (a filter byte and three bytes a pixel a row).
        chunks = png_chunks(data["png_picture"])
        self.assertEqual([b"IHDR", b"IDAT", b"IEND"], [kind for kind, _ in chunks])
        width, height, depth, colour = struct.unpack_from(">IIBB", chunks[0][1])
        self.assertEqual((8, 2), (depth, colour))
        self.assertEqual(height * (1 + 3 * width), len(zlib.decompress(chunks[1][1])))
        for e in garbage.values():
            self.assertEqual([], e["streams"])

    def test_truncations_are_their_sound_file_cut_short(self):
        cut = [e for e in self.of_kind("garbage") if e["variant"] is not None]
        self.assertEqual({"plain", "letter"}, {e["variant"] for e in cut})
        for e in cut:
            with self.subTest(file=e["file"]):
                sound = self.read("sound-%s.doc" % e["variant"])
                data = self.read(e["file"])
                self.assertLess(len(data), len(sound))
                self.assertEqual(sound[:len(data)], data)
                self.assertEqual("truncated_at_%d" % len(data), e["damage"])


if __name__ == "__main__":
    cs.main()
