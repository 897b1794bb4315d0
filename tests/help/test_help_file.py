"""help.chm read back as built.

    test_help_file.py --chm HELP.chm --extract extract_chmLib --sources ROOT --captures DIR [unittest args]

The file is taken apart with libchm's extract_chmLib, as the help viewer
would read it, and checked: the viewer finds its contents, index and first
page; every entry of the contents and the index, every link and every
picture of every page leads to something inside the file; the wizard's
steps and the dialogs are shown with their captures; and the messages page
shows every message box of the program, each text exactly as the program
shows it. Those texts are read from the program's own list of them,
res/MessageTexts.h (tests/support/program_messages.py), not kept in a list
of their own.
"""
import argparse
import collections
import html.parser
import os
import posixpath
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import program_messages  # noqa: E402

ARGS = None

# The pages the help must have, each with the captures it must show: the
# overview first, what the repair does (with the outcomes of a repair), the
# window, the wizard's steps with a capture of each stage, the Setting
# dialog, the messages and the command-line tool.
REQUIRED_PAGES = {
    "overview.html": [],
    "repair.html": ["outcomes.png"],
    "window.html": ["about.png"],
    "step1-add.html": ["stage0.png"],
    "step2-repair.html": ["stage1.png"],
    "step3-choose.html": ["stage2.png"],
    "step4-save.html": ["stage3.png", "save_done.png"],
    "step5-finished.html": ["stage4.png"],
    "settings.html": ["settings.png"],
    "messages.html": [],
    "command-line.html": [],
}
MESSAGES_PAGE = "messages.html"


class Page(html.parser.HTMLParser):
    """What a page holds: title, links, pictures, anchors, message texts."""

    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.title = ""
        self.links = []        # (tag, target)
        self.images = []       # (src, width, height) as written
        self.anchors = set()   # names and ids
        self.messages = []     # the texts of <pre class="msg">
        self.text = []
        self._in_title = False
        self._msg = None
        self.feed(text)
        self.close()
        self.text = "".join(self.text)

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        for key in ("name", "id"):
            if key in a and tag in ("a", "h1", "h2", "h3", "div", "p"):
                self.anchors.add(a[key])
        if tag == "a" and "href" in a:
            self.links.append((tag, a["href"]))
        elif tag == "link" and "href" in a:
            self.links.append((tag, a["href"]))
        elif tag == "img":
            self.images.append((a.get("src", ""), a.get("width"), a.get("height")))
        elif tag == "title":
            self._in_title = True
        elif tag == "pre" and "msg" in (a.get("class") or "").split():
            self._msg = []

    def handle_endtag(self, tag):
        if tag == "title":
            self._in_title = False
        elif tag == "pre" and self._msg is not None:
            text = "".join(self._msg)
            # As in HTML: a line break right after <pre> is not part of it.
            if text.startswith("\n"):
                text = text[1:]
            self.messages.append(text)
            self._msg = None

    def handle_data(self, data):
        if self._in_title:
            self.title += data
        if self._msg is not None:
            self._msg.append(data)
        self.text.append(data)


class Sitemap(html.parser.HTMLParser):
    """The entries of a contents (.hhc) or index (.hhk) file: the params of
    each sitemap object, in order, and how deep in the lists it stands."""

    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.entries = []   # (depth, [(name, value), ...])
        self._depth = 0
        self._params = None
        self.feed(text)
        self.close()

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "ul":
            self._depth += 1
        elif tag == "object" and (a.get("type") or "").lower() == "text/sitemap":
            self._params = []
        elif tag == "param" and self._params is not None:
            self._params.append(((a.get("name") or "").lower(), a.get("value") or ""))

    def handle_endtag(self, tag):
        if tag == "ul":
            self._depth -= 1
        elif tag == "object" and self._params is not None:
            self.entries.append((self._depth, self._params))
            self._params = None


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


class HelpFile:
    """The extracted help file: its names (as paths inside the file) and
    what #SYSTEM tells the viewer."""

    def __init__(self, chm, extract, folder):
        r = subprocess.run([extract, chm, folder], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if r.returncode != 0:
            raise AssertionError("extract_chmLib failed on %s:\n%s" % (chm, r.stdout.decode(errors="replace")))
        self.folder = folder
        self.files = set()
        for base, _dirs, names in os.walk(folder):
            for name in names:
                self.files.add(os.path.relpath(os.path.join(base, name), folder).replace(os.sep, "/"))
        self.system = self._read_system()

    def read(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()

    def text(self, name):
        return self.read(name).decode("cp1252")

    def _read_system(self):
        data = self.read("#SYSTEM")
        fields = {}
        pos = 4
        while pos + 4 <= len(data):
            code, length = struct.unpack_from("<HH", data, pos)
            fields[code] = data[pos + 4:pos + 4 + length]
            pos += 4 + length
        return {code: value.split(b"\0")[0].decode("cp1252") for code, value in fields.items() if code in (0, 1, 2, 3)}

    def pages(self):
        return sorted(n for n in self.files if n.lower().endswith((".html", ".htm")))


class HelpFileTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="salvadoc-help-")
        cls.chm = HelpFile(ARGS.chm, ARGS.extract, os.path.join(cls.tmp, "chm"))
        cls.parsed = {name: Page(cls.chm.text(name)) for name in cls.chm.pages()}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def resolve(self, page, target):
        """Where a link of page leads inside the file, or why it does not."""
        if ":" in target.split("/")[0]:
            return None, "leads out of the help file"
        path, _, fragment = target.partition("#")
        name = posixpath.normpath(posixpath.join(posixpath.dirname(page), path)) if path else page
        if name not in self.chm.files:
            return None, "names %s, which is not in the file" % name
        if fragment:
            if name not in self.parsed or fragment not in self.parsed[name].anchors:
                return None, "names the anchor #%s, which %s does not have" % (fragment, name)
        return name, None

    def sitemap(self, name):
        self.assertIn(name, self.chm.files)
        return Sitemap(self.chm.text(name)).entries

    def test_the_viewer_finds_contents_index_and_first_page(self):
        for code, what in ((0, "contents"), (1, "index"), (2, "first page"), (3, "title")):
            self.assertTrue(self.chm.system.get(code), "the file does not name its %s" % what)
        self.assertIn(self.chm.system[0], self.chm.files)
        self.assertIn(self.chm.system[1], self.chm.files)
        self.assertIn(self.chm.system[2], self.parsed)
        self.assertEqual("overview.html", self.chm.system[2], "the help opens on the overview")

    def test_every_entry_of_contents_and_index_leads_to_a_page_in_the_file(self):
        for code in (0, 1):
            name = self.chm.system[code]
            entries = self.sitemap(name)
            self.assertGreater(len(entries), 5, name)
            for _depth, params in entries:
                names = [v for k, v in params if k == "name"]
                locals_ = [v for k, v in params if k == "local"]
                self.assertTrue(names and names[0].strip(), "%s: an entry without a name: %s" % (name, params))
                self.assertTrue(locals_, "%s: %r leads nowhere" % (name, names[0]))
                for target in locals_:
                    found, why = self.resolve("", target)
                    self.assertIsNotNone(found, "%s: %r %s" % (name, names[0], why))
                    self.assertIn(found, self.parsed, "%s: %r leads to %s, not a page" % (name, names[0], found))

    def test_contents_lists_every_page_under_its_title(self):
        pages = [dict(p) for _d, p in self.sitemap(self.chm.system[0]) if "#" not in dict(p)["local"]]
        listed = {entry["local"]: entry["name"] for entry in pages}
        self.assertEqual(len(pages), len(listed), "a page listed twice")
        self.assertEqual(sorted(self.parsed), sorted(listed), "pages the contents does not list")
        for page, name in listed.items():
            self.assertEqual(name, self.parsed[page].title.strip(), "the contents names %s otherwise than its title" % page)
        # The wizard's steps in their order, inside one book.
        steps = [(d, dict(p)["local"]) for d, p in self.sitemap(self.chm.system[0]) if dict(p)["local"].startswith("step")]
        self.assertEqual(sorted(steps, key=lambda s: s[1]), steps)
        self.assertEqual(1, len({d for d, _ in steps}))
        self.assertGreater(steps[0][0], 1, "the steps stand in a book of their own")

    def test_required_pages_are_there_and_show_their_captures(self):
        for page, captures in REQUIRED_PAGES.items():
            self.assertIn(page, self.parsed, "the help has no page %s" % page)
            shown = {posixpath.basename(src) for src, _w, _h in self.parsed[page].images}
            for capture in captures:
                self.assertIn(capture, shown, "%s does not show %s" % (page, capture))
        # Every committed capture is shown somewhere.
        committed = {n for n in os.listdir(ARGS.captures) if n.endswith(".png")}
        shown = {posixpath.basename(src) for p in self.parsed.values() for src, _w, _h in p.images}
        self.assertEqual(set(), committed - shown, "captures no page shows")

    def test_first_page_leads_to_every_other_page(self):
        first = self.chm.system[2]
        reached = {self.resolve(first, target)[0] for _tag, target in self.parsed[first].links}
        self.assertEqual(set(), set(self.parsed) - reached - {first})

    def test_every_link_and_picture_of_every_page_is_inside_the_file(self):
        for page, parsed in self.parsed.items():
            for tag, target in parsed.links:
                found, why = self.resolve(page, target)
                self.assertIsNotNone(found, "%s: <%s> %s %s" % (page, tag, target, why))
            self.assertTrue(parsed.title.strip(), "%s has no title" % page)
            for src, width, height in parsed.images:
                found, why = self.resolve(page, src)
                self.assertIsNotNone(found, "%s: <img> %s %s" % (page, src, why))
                size = png_size(self.chm.read(found))
                self.assertIsNotNone(size, "%s: %s is not a PNG picture" % (page, src))
                # A picture shown at another size keeps its shape, so a
                # capture that changed size is not shown squeezed.
                self.assertTrue(width and height, "%s: %s without its width and height" % (page, src))
                w, h = int(width), int(height)
                self.assertLessEqual(abs(w * size[1] - h * size[0]), max(size), "%s: %s is %d x %d, shown %d x %d"
                                     % (page, src, size[0], size[1], w, h))

    def test_messages_page_shows_every_message_of_the_program_exactly(self):
        scan = program_messages.scan_program(ARGS.sources)
        self.assertEqual([], scan.unfollowed, "message boxes whose text the scan cannot follow")
        program = set(scan.texts)
        page = self.parsed[MESSAGES_PAGE]
        shown = collections.Counter(page.messages)
        missing = sorted(program - set(shown))
        self.assertEqual([], missing, "messages of the program not on %s (shown at %s)" % (
            MESSAGES_PAGE, {t: sorted(scan.texts[t]) for t in missing}))
        self.assertEqual([], sorted(set(shown) - program), "texts on %s that the program does not show" % MESSAGES_PAGE)
        self.assertEqual([], [t for t, n in shown.items() if n > 1], "messages shown twice")
        for caption in scan.captions:
            self.assertIn(caption, page.text, "the caption of the boxes")


class MessageScanTest(unittest.TestCase):
    """The scan that the messages check relies on, on a small program: the
    header's texts as the compiler reads them, and the forms it must refuse."""

    HEADER = r"""
// const char kInComment[] = "not a text";
const char kCaption[] = "Caption";
const char kJoined[] = "first line\n"
    "second line ";   /* const char kAlso[] = "not this"; */
const char kQuoted[] = "a \"quoted\" text";
"""
    SOURCES = [
        ("view/View.cpp", """
int CView::ShowMessage(LPCTSTR lpszText, UINT nType)
{
    return MessageBox(lpszText, kCaption, nType);   // MessageBox("not this", ...)
}
void CView::OnCommand()
{
    ShowMessage(kJoined, MB_OK);
    ::MessageBoxA(nullptr, kQuoted, kCaption, MB_OK);
}
"""),
    ]

    def test_reads_the_texts_and_the_caption_of_the_header(self):
        scan = program_messages.scan_sources(self.HEADER, self.SOURCES)
        self.assertEqual([], scan.unfollowed)
        self.assertEqual({'a "quoted" text', "first line\nsecond line "}, set(scan.texts))
        self.assertEqual({"Caption"}, scan.captions)

    def test_refuses_a_text_written_in_place_and_a_text_shown_nowhere(self):
        sources = self.SOURCES + [("app/Frame.cpp", """
void CFrame::OnClose()
{
    AfxMessageBox(CString("Closing ") + name);
}
""")]
        scan = program_messages.scan_sources(self.HEADER + 'const char kUnused[] = "unused";\n', sources)
        self.assertEqual(["app/Frame.cpp:4: a text written in place, not in res/MessageTexts.h",
                          "res/MessageTexts.h: kUnused is shown nowhere"], scan.unfollowed)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--chm", required=True)
    parser.add_argument("--extract", required=True)
    parser.add_argument("--sources", required=True)
    parser.add_argument("--captures", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
