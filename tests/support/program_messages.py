"""The texts of every message box the program can show.

The program keeps them, and the boxes' caption, in one header,
res/MessageTexts.h, as character-array constants
(const char kName[] = "...";, adjacent literals joined as the compiler joins
them, escapes decoded as C decodes them). They are read from there, and two
checks make sure that the header is the whole list:

- no message box is given a text written in place: a string literal among
  the arguments of a call of MessageBoxA, MessageBox, AfxMessageBox or the
  view's ShowMessage in app/, batch/ or view/ is reported;
- every text of the header is shown somewhere: a name that no source of
  those folders mentions is reported.

What is reported goes to `unfollowed`, and the caller fails on it, so that a
message added in another way is not silently left out of the help.
"""
import os
import re

HEADER = "res/MessageTexts.h"
CAPTION_NAME = "kCaption"
BOX_FUNCTIONS = ("MessageBoxA", "MessageBox", "AfxMessageBox", "ShowMessage")
SOURCE_FOLDERS = ("app", "batch", "view")

_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", '"': '"', "'": "'", "a": "\a", "b": "\b",
            "f": "\f", "v": "\v", "?": "?"}
_LITERAL = r"\"((?:[^\"\\\n]|\\.)*)\""


def decode_literal(body):
    """The characters of a C string literal's body (between the quotes)."""
    def one(m):
        e = m.group(1)
        if e[0] == "x":
            return chr(int(e[1:], 16))
        if e[0] in "01234567":
            return chr(int(e, 8))
        return _ESCAPES[e]
    return re.sub(r"\\(x[0-9A-Fa-f]+|[0-7]{1,3}|.)", one, body)


def without_comments(text):
    """text with its comments blanked (line breaks kept), literals untouched."""
    pattern = re.compile(r"//[^\n]*|/\*.*?\*/|" + _LITERAL + r"|'(?:[^'\\\n]|\\.)*'", re.S)
    def blank(m):
        s = m.group(0)
        return s if s[0] in "\"'" else re.sub(r"[^\n]", " ", s)
    return pattern.sub(blank, text)


def header_texts(text):
    """name -> text of every const char kName[] = "..." "..."; in text."""
    texts = {}
    code = without_comments(text)
    for m in re.finditer(r"\bconst\s+char\s+(\w+)\s*\[\s*\]\s*=\s*((?:\s*" + _LITERAL + r")+)\s*;", code):
        texts[m.group(1)] = "".join(decode_literal(b) for b in re.findall(_LITERAL, m.group(2)))
    return texts


def call_arguments(code, open_paren):
    """The text between the '(' at open_paren and its matching ')'."""
    depth = 0
    i = open_paren
    while i < len(code):
        m = re.compile(_LITERAL).match(code, i)
        if m:
            i = m.end()
            continue
        if code[i] == "(":
            depth += 1
        elif code[i] == ")":
            depth -= 1
            if depth == 0:
                return code[open_paren + 1:i]
        i += 1
    return code[open_paren + 1:]


class MessageScan:
    def __init__(self, header, sources):
        names = header_texts(header)
        caption = names.pop(CAPTION_NAME, None)
        self.captions = {caption} if caption is not None else set()
        self.texts = {}        # text -> names it has in the header
        for name, text in names.items():
            self.texts.setdefault(text, set()).add("%s %s" % (HEADER, name))
        self.unfollowed = []   # "path:line: why"
        used = set()
        calls = re.compile(r"(?<![\w.])(?:::)?(?:\w+::)*(?:%s)\s*\(" % "|".join(BOX_FUNCTIONS))
        for path, text in sources:
            code = without_comments(text)
            used.update(n for n in list(names) + [CAPTION_NAME] if re.search(r"\b%s\b" % n, code))
            for m in calls.finditer(code):
                arguments = call_arguments(code, m.end() - 1)
                if re.search(_LITERAL, arguments):
                    line = code.count("\n", 0, m.start()) + 1
                    self.unfollowed.append("%s:%d: a text written in place, not in %s" % (path, line, HEADER))
        for name in sorted(set(names) - used):
            self.unfollowed.append("%s: %s is shown nowhere" % (HEADER, name))


def scan_sources(header, files):
    """header: the text of MessageTexts.h; files: (path, text) pairs."""
    return MessageScan(header, files)


def scan_program(source_root):
    """The message boxes of the program under source_root."""
    files = []
    for folder in SOURCE_FOLDERS:
        base = os.path.join(source_root, folder)
        for name in sorted(os.listdir(base)):
            if name.endswith((".cpp", ".h")):
                with open(os.path.join(base, name), encoding="latin-1") as fh:
                    files.append((os.path.join(folder, name), fh.read()))
    with open(os.path.join(source_root, HEADER), encoding="latin-1") as fh:
        return scan_sources(fh.read(), files)
