#!/usr/bin/python3
"""Writes the HTML sources of the real-document fixtures into a folder:
letter.html, report.html, picture.html and gallery.html. The pictures are
noisy PNGs embedded as data: addresses, so the word processor stores them
in the document itself.

    make_fixture_html.py OUTDIR

Standard library only; the same run always writes the same files.
"""
import base64
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_noise_png import noise_png  # noqa: E402

PAGE = "<html><head><meta charset=\"utf-8\"><title>{title}</title></head><body>\n{body}\n</body></html>\n"

WORDS = ("sector header table chain directory stream repair copy folder suffix "
         "report quarter figure summary budget review schedule meeting contract").split()


def sentence(i, length=14):
    words = [WORDS[(i * 7 + k * 3) % len(WORDS)] for k in range(length)]
    return " ".join(words).capitalize() + "."


def paragraph(i, sentences=5):
    return "<p>" + " ".join(sentence(i * 11 + s) for s in range(sentences)) + "</p>"


def letter():
    body = [
        "<p>Kelvaro Ltd.<br>12 Harbour Road<br>Portmere</p>",
        "<p>14 March 1999</p>",
        "<p>Dear Ms Lindqvist,</p>",
        paragraph(1, 4),
        paragraph(2, 3),
        "<p>Yours sincerely,</p><p>A. Brennan</p>",
    ]
    return PAGE.format(title="Letter", body="\n".join(body))


def report():
    body = ["<h1>Annual Report</h1>"]
    for chapter in range(1, 9):
        body.append("<h2>Chapter %d</h2>" % chapter)
        body.extend(paragraph(chapter * 13 + p, 6) for p in range(6))
    rows = ["<tr><th>Item</th><th>Region</th><th>Q1</th><th>Q2</th><th>Q3</th><th>Q4</th></tr>"]
    for r in range(120):
        cells = [WORDS[r % len(WORDS)].capitalize() + " %d" % r, WORDS[(r * 5) % len(WORDS)]]
        cells += ["%d.%02d" % ((r * 37 + q * 91) % 1000, (r * q) % 100) for q in range(1, 5)]
        rows.append("<tr>" + "".join("<td>%s</td>" % c for c in cells) + "</tr>")
    body.append("<h2>Figures</h2><table border=\"1\">" + "\n".join(rows) + "</table>")
    body.extend(paragraph(200 + p, 6) for p in range(10))
    return PAGE.format(title="Report", body="\n".join(body))


def picture_tag(width, height, seed):
    data = base64.b64encode(noise_png(width, height, seed)).decode("ascii")
    return "<p><img src=\"data:image/png;base64,%s\" width=\"%d\" height=\"%d\"></p>" % (data, width, height)


def picture():
    body = ["<h1>Site Survey</h1>", paragraph(5, 3), picture_tag(560, 560, 1), paragraph(6, 2)]
    return PAGE.format(title="Picture", body="\n".join(body))


def gallery():
    body = ["<h1>Gallery</h1>"]
    for n in range(3):
        body += [paragraph(30 + n, 2), picture_tag(400, 380, 10 + n)]
    return PAGE.format(title="Gallery", body="\n".join(body))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    for name, make in (("letter", letter), ("report", report), ("picture", picture), ("gallery", gallery)):
        with open(os.path.join(out, name + ".html"), "w", encoding="utf-8") as f:
            f.write(make())


if __name__ == "__main__":
    main()
