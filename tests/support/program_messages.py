"""The texts of every message box the program can show, read from its sources.

The help's messages page must show each of them exactly, so they are taken
from where the program defines them rather than copied into a list of
their own. How they are found:

- A message box is a call of MessageBoxA (text: second argument, caption:
  third), of a window's MessageBox (first, second) or of AfxMessageBox
  (first).
- The text argument of such a call is followed back to its literal:
  - a string literal, or adjacent literals joined as the compiler joins
    them;
  - a character-array constant of the same file
    (const char kName[] = "...") or a #define of a literal;
  - a parameter of the function around the call: that function then shows
    message boxes itself (CWizardView::ShowMessage, StartJob's "not
    started" text), and every call of it, in any scanned file, is followed
    the same way;
  - a local variable set from a call (const char* p = RepairItem(...)):
    every value that function returns (return kName; return nullptr is no
    text).
- Any other form of text argument is not guessed at: it is reported as a
  place that cannot be followed, and the caller fails, so that a message
  added in a new form is not silently left out of the help.

The literals are decoded as C does (\\n is a line break).
"""
import os
import re

# Functions that show a message box: name -> (index of the text argument,
# index of the caption argument or None).
BASE_FUNCTIONS = {
    "MessageBoxA": (1, 2),
    "MessageBox": (0, 1),
    "AfxMessageBox": (0, None),
}

SOURCE_FOLDERS = ("app", "batch", "view")

_KEYWORDS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "else", "case", "do", "new", "delete",
             "throw", "defined"}
_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", '"': '"', "'": "'", "a": "\a", "b": "\b",
            "f": "\f", "v": "\v", "?": "?"}


class UnfollowedText(Exception):
    """A message box whose text the scan cannot follow back to a literal."""


def decode_literal(body):
    """The characters of a C string literal's body (between the quotes)."""
    out = []
    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        e = body[i + 1]
        if e == "x":
            m = re.match(r"[0-9A-Fa-f]+", body[i + 2:])
            out.append(chr(int(m.group(0), 16)))
            i += 2 + len(m.group(0))
        elif e in "01234567":
            m = re.match(r"[0-7]{1,3}", body[i + 1:])
            out.append(chr(int(m.group(0), 8)))
            i += 1 + len(m.group(0))
        else:
            out.append(_ESCAPES[e])
            i += 2
    return "".join(out)


class SourceFile:
    """One source file: its text without comments (code) and the same with
    the insides of string and character literals blanked (skeleton), so
    that brackets and commas are matched on the skeleton and literals read
    from the code at the same places."""

    def __init__(self, path, text):
        self.path = path
        self.text = text
        code = list(text)
        skeleton = list(text)
        i, n = 0, len(text)
        while i < n:
            c = text[i]
            if text.startswith("//", i):
                j = text.find("\n", i)
                j = n if j < 0 else j
                for k in range(i, j):
                    code[k] = skeleton[k] = " "
                i = j
            elif text.startswith("/*", i):
                j = text.find("*/", i + 2)
                j = n if j < 0 else j + 2
                for k in range(i, j):
                    if text[k] != "\n":
                        code[k] = skeleton[k] = " "
                i = j
            elif c in "\"'":
                j = i + 1
                while j < n and text[j] != c:
                    j += 2 if text[j] == "\\" else 1
                for k in range(i + 1, min(j, n)):
                    skeleton[k] = "_"
                i = j + 1
            else:
                i += 1
        self.code = "".join(code)
        self.skeleton = "".join(skeleton)
        self.functions = self._find_functions()

    def line_of(self, pos):
        return self.text.count("\n", 0, pos) + 1

    def matching(self, pos):
        """The position just after the bracket that closes the one at pos."""
        pairs = {"(": ")", "{": "}", "[": "]"}
        stack = []
        for i in range(pos, len(self.skeleton)):
            c = self.skeleton[i]
            if c in pairs:
                stack.append(pairs[c])
            elif c in ")}]":
                if not stack or stack.pop() != c:
                    raise ValueError("%s:%d: brackets do not match" % (self.path, self.line_of(i)))
                if not stack:
                    return i + 1
        raise ValueError("%s:%d: bracket never closed" % (self.path, self.line_of(pos)))

    def split_arguments(self, open_paren):
        """The argument texts (from the code) of the call whose '(' is at
        open_paren, and the position after its ')'."""
        end = self.matching(open_paren)
        args, depth, start = [], 0, open_paren + 1
        for i in range(open_paren + 1, end - 1):
            c = self.skeleton[i]
            if c in "({[":
                depth += 1
            elif c in ")}]":
                depth -= 1
            elif c == "," and depth == 0:
                args.append(self.code[start:i].strip())
                start = i + 1
        last = self.code[start:end - 1].strip()
        if last or args:
            args.append(last)
        return args, end

    def _find_functions(self):
        """Function definitions: (name, parameter names, body start, body end)."""
        found = []
        for m in re.finditer(r"([A-Za-z_][\w:]*)\s*\(", self.skeleton):
            name = m.group(1).split("::")[-1]
            if name in _KEYWORDS or self._is_call(m.start(1)):
                continue
            open_paren = m.end() - 1
            try:
                params, after = self.split_arguments(open_paren)
            except ValueError:
                continue
            tail = re.match(r"\s*(?:const\s*)?(?:override\s*)?(?:noexcept\s*)?\{", self.skeleton[after:])
            if not tail:
                continue
            body = after + tail.end() - 1
            names = []
            for p in params:
                p = p.split("=")[0].strip()
                pm = re.search(r"(\w+)\s*(?:\[\s*\])?$", p)
                names.append(pm.group(1) if pm else "")
            found.append((name, names, body, self.matching(body)))
        return found

    def _is_call(self, name_start):
        """Whether the name starting here is called rather than declared or
        defined: what comes before a declared name is its type."""
        before = self.skeleton[:name_start].rstrip()
        if not before:
            return False
        word = re.search(r"(\w+)$", before)
        if word:
            return word.group(1) in ("return", "else", "case")
        # "const char* f(" and "CString& f(" declare; "&&" and "= &x" do not.
        if before.endswith("*") or (before.endswith("&") and not before.endswith("&&")):
            prior = before[:-1].rstrip()
            return not re.search(r"\w$", prior)
        return True

    def enclosing_function(self, pos):
        inside = [f for f in self.functions if f[2] < pos < f[3]]
        return min(inside, key=lambda f: f[3] - f[2]) if inside else None

    def constant(self, name):
        """The text of a character-array constant or a #define of literals."""
        m = re.search(r"\bconst\s+char\s+" + re.escape(name) + r"\s*\[\s*\]\s*=\s*((?:\"(?:[^\"\\\n]|\\.)*\"\s*)+);",
                      self.code)
        if not m:
            m = re.search(r"^\s*#\s*define\s+" + re.escape(name) + r"\s+((?:\"(?:[^\"\\\n]|\\.)*\"\s*)+)$", self.code,
                          re.MULTILINE)
        return joined_literals(m.group(1)) if m else None


def joined_literals(expr):
    """The text of an expression made only of adjacent string literals, else None."""
    parts = re.findall(r"\"((?:[^\"\\]|\\.)*)\"", expr)
    if not parts or re.sub(r"\"(?:[^\"\\]|\\.)*\"", "", expr).strip():
        return None
    return "".join(decode_literal(p) for p in parts)


class MessageScan:
    def __init__(self, files):
        self.files = files
        self.texts = {}        # text -> set of "path:line" where it is shown
        self.captions = set()
        self.unfollowed = []   # "path:line: expression"

    def resolve(self, f, pos, expr, seen):
        """The texts that expression expr at pos in file f can hold, or the
        function parameter it comes from as ("param", name, index)."""
        text = joined_literals(expr)
        if text is not None:
            return [text], None
        if not re.fullmatch(r"[A-Za-z_]\w*", expr):
            raise UnfollowedText(expr)
        for g in [f] + [x for x in self.files if x is not f]:
            text = g.constant(expr)
            if text is not None:
                return [text], None
        function = f.enclosing_function(pos)
        if function and expr in function[1]:
            return [], (function[0], function[1].index(expr))
        # A local set from a call: every value the called function returns.
        local = None
        if function:
            local = re.search(r"\b" + re.escape(expr) + r"\s*=\s*([A-Za-z_]\w*)\s*\(", f.code[function[2]:pos])
        if not local:
            raise UnfollowedText(expr)
        callee = local.group(1)
        key = (f.path, callee)
        if key in seen:
            return [], None
        seen.add(key)
        texts = []
        for name, _params, body, end in f.functions:
            if name != callee:
                continue
            for r in re.finditer(r"\breturn\s+([^;]+);", f.code[body:end]):
                value = r.group(1).strip()
                if value in ("nullptr", "NULL", "0"):
                    continue
                more, param = self.resolve(f, body + r.start(1), value, seen)
                if param:
                    raise UnfollowedText(expr)
                texts += more
        if not texts:
            raise UnfollowedText(expr)
        return texts, None

    def run(self):
        todo = list(BASE_FUNCTIONS.items())
        done = set()
        while todo:
            name, (text_index, caption_index) = todo.pop()
            if (name, text_index) in done:
                continue
            done.add((name, text_index))
            for f in self.files:
                for m in re.finditer(r"(?<!\w)((?:::)?(?:\w+::)*" + re.escape(name) + r")\s*\(", f.skeleton):
                    if not f._is_call(m.start(1)):
                        continue
                    args, _ = f.split_arguments(m.end() - 1)
                    if len(args) <= text_index:
                        continue
                    where = "%s:%d" % (f.path, f.line_of(m.start()))
                    try:
                        texts, param = self.resolve(f, m.start(), args[text_index], set())
                    except UnfollowedText as e:
                        self.unfollowed.append("%s: %s" % (where, e))
                        continue
                    if param:
                        todo.append((param[0], (param[1], None)))
                    for t in texts:
                        self.texts.setdefault(t, set()).add(where)
                    if caption_index is not None and len(args) > caption_index:
                        try:
                            captions, _ = self.resolve(f, m.start(), args[caption_index], set())
                            self.captions.update(captions)
                        except UnfollowedText:
                            pass
        return self


def scan_sources(files):
    """files: (path, text) pairs. Returns the finished MessageScan."""
    return MessageScan([SourceFile(p, t) for p, t in files]).run()


def scan_program(source_root):
    """The message boxes of the program under source_root (app, batch, view)."""
    files = []
    for folder in SOURCE_FOLDERS:
        base = os.path.join(source_root, folder)
        for name in sorted(os.listdir(base)):
            if name.endswith((".cpp", ".h")):
                with open(os.path.join(base, name), encoding="latin-1") as fh:
                    files.append((os.path.join(folder, name), fh.read()))
    return scan_sources(files)
