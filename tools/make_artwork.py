#!/usr/bin/python3
"""Draws Salvadoc's artwork and writes it into res/.

    /usr/bin/python3 tools/make_artwork.py [--out res] [--preview DIR]

Writes the toolbar strips (normal and hot), the logo, the six wizard button
faces as 24-bit BMPs and the program icon as a 32x32 256-colour .ico. The
pictures are plain shapes without anti-aliasing, drawn pixel by pixel, and
the button texts use a small pixel font of our own, so the output is the
same on every machine. --preview also writes each picture as an enlarged
PNG for a person to look at.

Standard library only.
"""

import argparse
import math
import os
import struct
import zlib

MAGENTA = (255, 0, 255)  # the toolbar strips' transparent colour
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


class Canvas:
    """A width x height picture of (r, g, b) tuples, row 0 at the top."""

    def __init__(self, width, height, fill):
        self.width = width
        self.height = height
        self.px = [[fill] * width for _ in range(height)]

    def set(self, x, y, c):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x]

    def paint_where(self, box, inside, c):
        """Sets every pixel of box (x0, y0, x1, y1, exclusive) whose centre
        passes inside(cx, cy)."""
        x0, y0, x1, y1 = box
        for y in range(max(0, int(y0)), min(self.height, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.width, int(math.ceil(x1)))):
                if inside(x + 0.5, y + 0.5):
                    self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        """Fills x0 <= x < x1, y0 <= y < y1."""
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.px[y][x] = c

    def frame(self, x0, y0, x1, y1, c):
        """One-pixel outline of the rectangle x0 <= x < x1, y0 <= y < y1."""
        self.rect(x0, y0, x1, y0 + 1, c)
        self.rect(x0, y1 - 1, x1, y1, c)
        self.rect(x0, y0, x0 + 1, y1, c)
        self.rect(x1 - 1, y0, x1, y1, c)

    def disc(self, cx, cy, r, c):
        self.paint_where((cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1),
                         lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, c)

    def line(self, x0, y0, x1, y1, width, c):
        """A stroke of the given width along the segment, with round ends."""
        half = width / 2.0

        def near(x, y):
            dx, dy = x1 - x0, y1 - y0
            length2 = dx * dx + dy * dy
            t = 0.0 if length2 == 0 else ((x - x0) * dx + (y - y0) * dy) / length2
            t = min(1.0, max(0.0, t))
            ex, ey = x0 + t * dx - x, y0 + t * dy - y
            return ex * ex + ey * ey <= half * half

        self.paint_where((min(x0, x1) - half - 1, min(y0, y1) - half - 1,
                          max(x0, x1) + half + 1, max(y0, y1) + half + 1), near, c)

    def polygon(self, points, c):
        """Fills the polygon (even-odd rule, sampled at pixel centres)."""
        def inside(x, y):
            hit = False
            n = len(points)
            for i in range(n):
                ax, ay = points[i]
                bx, by = points[(i + 1) % n]
                if (ay > y) != (by > y):
                    if x < ax + (y - ay) * (bx - ax) / (by - ay):
                        hit = not hit
            return hit

        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.paint_where((min(xs), min(ys), max(xs) + 1, max(ys) + 1), inside, c)

    def rounded_rect(self, x0, y0, x1, y1, r, c):
        """Fills x0 <= x < x1, y0 <= y < y1 with corners of radius r."""
        def inside(x, y):
            qx = min(max(x, x0 + r), x1 - r)
            qy = min(max(y, y0 + r), y1 - r)
            return (x - qx) ** 2 + (y - qy) ** 2 <= r * r

        self.paint_where((x0, y0, x1, y1), inside, c)

    def blit(self, other, dx, dy, transparent=None):
        for y in range(other.height):
            for x in range(other.width):
                c = other.px[y][x]
                if c != transparent:
                    self.set(dx + x, dy + y, c)

    def mapped(self, fn):
        out = Canvas(self.width, self.height, BLACK)
        out.px = [[fn(c) for c in row] for row in self.px]
        return out


# --- pixel font -------------------------------------------------------------
# 7 rows per glyph, proportional width. Only the characters the artwork
# writes; a missing one stops the script with its name.
GLYPHS = {
    'F': ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    'N': ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    'P': ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    'e': [".....", ".....", ".###.", "#...#", "#####", "#....", ".###."],
    'h': ["#....", "#....", "#.##.", "##..#", "#...#", "#...#", "#...#"],
    'i': ["#", ".", "#", "#", "#", "#", "#"],
    'n': [".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"],
    'r': ["....", "....", "#.##", "##..", "#...", "#...", "#..."],
    's': [".....", ".....", ".####", "#....", ".###.", "....#", "####."],
    't': ["...", ".#.", "###", ".#.", ".#.", ".#.", "..#"],
    'v': [".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    'x': [".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"],
    '?': [".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."],
}
GLYPH_ROWS = 7


def text_width(text, scale):
    widths = [len(GLYPHS[ch][0]) for ch in text]
    return (sum(widths) + len(widths) - 1) * scale


def draw_text(canvas, x, y, text, scale, c):
    for ch in text:
        glyph = GLYPHS.get(ch)
        if glyph is None:
            raise SystemExit("make_artwork: the pixel font has no glyph for %r" % ch)
        for row, bits in enumerate(glyph):
            for col, bit in enumerate(bits):
                if bit == '#':
                    canvas.rect(x + col * scale, y + row * scale,
                                x + (col + 1) * scale, y + (row + 1) * scale, c)
        x += (len(glyph[0]) + 1) * scale


# --- shared shapes ----------------------------------------------------------
PAPER = (255, 255, 255)
PAPER_EDGE = (70, 70, 70)
PAPER_FOLD = (200, 200, 200)
TEXT_LINE = (120, 140, 190)


def sheet(canvas, x0, y0, x1, y1, fold, lines=True):
    """A sheet of paper with its top right corner folded over."""
    canvas.polygon([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)], PAPER_EDGE)
    canvas.polygon([(x0 + 1, y0 + 1), (x1 - fold - 0.5, y0 + 1), (x1 - 1, y0 + fold + 0.5),
                    (x1 - 1, y1 - 1), (x0 + 1, y1 - 1)], PAPER)
    canvas.polygon([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], PAPER_EDGE)
    canvas.polygon([(x1 - fold + 1, y0 + 2), (x1 - fold + 1, y0 + fold - 1), (x1 - 2, y0 + fold - 1)],
                   PAPER_FOLD)
    if lines:
        step = max(3, (y1 - y0) // 8)
        y = y0 + fold + step
        while y < y1 - step + 1:
            right = x1 - fold - 2 if y < y0 + fold + 2 else x1 - 4
            canvas.rect(x0 + 4, y, right, y + 1 + (step > 4), TEXT_LINE)
            y += step


def plaster(canvas, cx, cy, length, width, angle_deg):
    """A sticking plaster (the repair mark), centred, turned by angle."""
    a = math.radians(angle_deg)
    ux, uy = math.cos(a), math.sin(a)
    vx, vy = -uy, ux

    def quad(half_l, half_w):
        return [(cx + sx * half_l * ux + sy * half_w * vx, cy + sx * half_l * uy + sy * half_w * vy)
                for sx, sy in ((-1, -1), (1, -1), (1, 1), (-1, 1))]

    canvas.polygon(quad(length / 2.0, width / 2.0), (150, 95, 45))
    canvas.polygon(quad(length / 2.0 - 1, width / 2.0 - 1), (235, 175, 110))
    canvas.polygon(quad(width / 2.0, width / 2.0 - 1), (250, 235, 215))
    for t in (-0.33, 0.33):
        px = cx + t * length * ux
        py = cy + t * length * uy
        canvas.set(int(px), int(py), (150, 95, 45))


def brighter(c, amount=0.35):
    """The hot strip: every colour moved part of the way to white; the
    transparent colour stays."""
    if c == MAGENTA:
        return c
    return tuple(min(254, int(v + (255 - v) * amount)) if v < 255 else 255 for v in c)


# --- toolbar pictures, 50 x 50 each -----------------------------------------
TILE = 50


def tile():
    return Canvas(TILE, TILE, MAGENTA)


def picture_add_file():
    c = tile()
    sheet(c, 6, 3, 36, 46, 9)
    # Pencil lying from the top right down to the sheet.
    tip = (24.0, 31.0)
    end = (45.0, 8.0)
    dx, dy = end[0] - tip[0], end[1] - tip[1]
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    vx, vy = -uy, ux
    half = 3.5

    def at(t, s):
        return (tip[0] + ux * t + vx * s, tip[1] + uy * t + vy * s)

    c.polygon([at(8, -half - 1), at(n, -half - 1), at(n, half + 1), at(8, half + 1)], (120, 80, 0))
    c.polygon([at(8, -half), at(n - 1, -half), at(n - 1, half), at(8, half)], (250, 200, 30))
    c.polygon([at(8, -half + 2.5), at(n - 1, -half + 2.5), at(n - 1, -half + 3.5), at(8, -half + 3.5)],
              (220, 150, 0))
    c.polygon([at(n - 6, -half), at(n - 1, -half), at(n - 1, half), at(n - 6, half)], (230, 120, 140))
    c.polygon([at(0, 0), at(8, -half - 1), at(8, half + 1)], (120, 80, 0))
    c.polygon([at(1.5, 0), at(8, -half), at(8, half)], (240, 210, 160))
    c.polygon([at(0, 0), at(3, -1.5), at(3, 1.5)], (40, 40, 40))
    # Green plus at the bottom left.
    c.rect(2, 35, 22, 43, (0, 90, 0))
    c.rect(8, 29, 16, 49, (0, 90, 0))
    c.rect(3, 36, 21, 42, (40, 180, 40))
    c.rect(9, 30, 15, 48, (40, 180, 40))
    return c


def picture_remove():
    c = tile()
    c.disc(25, 25, 22, (140, 0, 0))
    c.disc(25, 25, 20.5, (220, 30, 30))
    c.disc(21, 19, 9, (235, 70, 70))
    c.line(16, 16, 34, 34, 6, WHITE)
    c.line(34, 16, 16, 34, 6, WHITE)
    return c


def picture_repair():
    c = tile()
    sheet(c, 4, 3, 34, 46, 9)
    # Magnifying glass over the sheet's lower right.
    c.line(38, 36, 46, 46, 7, (60, 40, 20))
    c.line(38, 36, 45, 45, 4, (140, 90, 40))
    c.disc(29, 27, 13, (50, 50, 50))
    c.disc(29, 27, 10, (175, 215, 245))
    c.disc(25, 23, 3.5, (235, 245, 255))
    return c


def picture_save():
    c = tile()
    edge = (0, 80, 30)
    body = (20, 160, 70)
    c.polygon([(5, 5), (40, 5), (45, 10), (45, 45), (5, 45)], edge)
    c.polygon([(6, 6), (39.5, 6), (44, 10.5), (44, 44), (6, 44)], body)
    # Metal shutter with its window.
    c.rect(14, 5, 36, 19, (90, 90, 90))
    c.rect(15, 6, 35, 18, (200, 200, 205))
    c.rect(28, 8, 33, 16, (60, 60, 70))
    # Label.
    c.rect(10, 25, 40, 45, edge)
    c.rect(11, 26, 39, 45, WHITE)
    for y in (30, 35, 40):
        c.rect(14, y, 36, y + 2, TEXT_LINE)
    return c


def picture_settings():
    c = tile()
    steel_edge = (60, 60, 70)
    steel = (175, 180, 190)
    # Screwdriver from the bottom left to the top right.
    c.line(14, 36, 42, 8, 5, steel_edge)
    c.line(14, 36, 42, 8, 3, steel)
    c.line(40, 10, 44, 6, 5, (40, 40, 40))
    c.line(5, 45, 16, 34, 11, (120, 0, 0))
    c.line(5, 45, 16, 34, 8, (210, 40, 30))
    c.line(7, 41, 13, 35, 2, (245, 120, 100))
    # Wrench from the top left to the bottom right, lying over it.
    c.line(12, 12, 38, 38, 8, steel_edge)
    c.line(12, 12, 38, 38, 6, steel)
    c.disc(10, 10, 9, steel_edge)
    c.disc(10, 10, 8, steel)
    c.line(9, 9, 1, 1, 7, MAGENTA)  # the open jaw
    c.disc(39, 39, 8, steel_edge)
    c.disc(39, 39, 7, steel)
    c.disc(39, 39, 3, MAGENTA)  # the ring end's hole
    return c


def picture_help():
    c = tile()
    c.disc(25, 25, 22, (0, 35, 120))
    c.disc(25, 25, 20.5, (30, 90, 210))
    c.disc(20, 18, 9, (70, 130, 235))
    scale = 4
    w = text_width('?', scale)
    draw_text(c, 25 - w // 2, 25 - GLYPH_ROWS * scale // 2, '?', scale, WHITE)
    return c


TOOLBAR_PICTURES = [picture_add_file, picture_remove, picture_repair,
                    picture_save, picture_settings, picture_help]


def toolbar_strip():
    strip = Canvas(TILE * len(TOOLBAR_PICTURES), TILE, MAGENTA)
    for i, draw in enumerate(TOOLBAR_PICTURES):
        strip.blit(draw(), i * TILE, 0)
    return strip


# --- logo, 76 x 76 ----------------------------------------------------------
def logo():
    # The view blits it onto the top of its light grey gradient.
    c = Canvas(76, 76, (238, 239, 236))
    c.rounded_rect(1, 1, 75, 75, 10, (0, 100, 0))
    c.rounded_rect(3, 3, 73, 73, 8, (0, 140, 40))
    sheet(c, 17, 9, 59, 67, 12)
    plaster(c, 39, 42, 40, 12, -40)
    return c


# --- wizard button faces ----------------------------------------------------
BUTTON_W, BUTTON_H = 82, 39          # the face area the view shows
UP_SIZE, DOWN_SIZE = (85, 40), (82, 39)
BUTTON_SURROUND = (195, 226, 146)   # near the gradient at the buttons' height


def button_face(label, arrow, pressed):
    """A green rounded button. The up face is 85 x 40, but the view clips it
    to the button (82 or 84 x 39), so the button itself is drawn in the
    top left 82 x 39 and the rest is surround."""
    w, h = DOWN_SIZE if pressed else UP_SIZE
    c = Canvas(w, h, BUTTON_SURROUND)
    off = 1 if pressed else 0
    if pressed:
        edge, top, bottom = (0, 60, 0), (25, 120, 25), (15, 100, 15)
    else:
        edge, top, bottom = (0, 80, 0), (70, 185, 70), (35, 145, 35)
        c.rounded_rect(1, 1, BUTTON_W, BUTTON_H, 9, (120, 160, 100))  # shadow
    x0, y0 = off, off
    x1, y1 = BUTTON_W - 1 + off, BUTTON_H - 1 + off
    c.rounded_rect(x0, y0, x1, y1, 9, edge)
    c.rounded_rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 8, bottom)
    mid = (y0 + y1) // 2
    top_half = Canvas(w, h, None)
    top_half.rounded_rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 8, top)
    for y in range(y0, mid):
        for x in range(w):
            if top_half.px[y][x] is not None:
                c.px[y][x] = top_half.px[y][x]

    scale = 2
    tw = text_width(label, scale)
    th = GLYPH_ROWS * scale
    arrow_w, gap = (7, 5) if arrow else (0, 0)
    total = tw + gap + arrow_w
    left = x0 + (x1 - x0 - total) // 2
    ty = y0 + (y1 - y0 - th) // 2
    ink = WHITE if not pressed else (225, 240, 225)
    if arrow == 'right':
        draw_text(c, left, ty, label, scale, ink)
        ax = left + tw + gap
        c.polygon([(ax, ty), (ax + arrow_w, ty + th / 2.0), (ax, ty + th)], ink)
    elif arrow == 'left':
        ax = left
        c.polygon([(ax + arrow_w, ty), (ax, ty + th / 2.0), (ax + arrow_w, ty + th)], ink)
        draw_text(c, left + arrow_w + gap, ty, label, scale, ink)
    else:
        draw_text(c, left, ty, label, scale, ink)
    return c


BUTTONS = [  # file stem, label, arrow
    ('next', 'Next', 'right'),
    ('previous', 'Prev', 'left'),
    ('finished', 'Finish', None),
]


# --- icon, 32 x 32 ----------------------------------------------------------
def icon():
    """The program icon; None marks transparent pixels."""
    c = Canvas(32, 32, None)
    sheet(c, 5, 1, 27, 31, 7)
    plaster(c, 17, 18, 22, 8, -40)
    return c


# --- file writers -----------------------------------------------------------
def bmp24_bytes(canvas):
    row_size = (canvas.width * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(canvas.height - 1, -1, -1):  # bottom-up
        row = bytearray()
        for r, g, b in canvas.px[y]:
            row += bytes((b, g, r))
        row += b'\0' * (row_size - len(row))
        pixels += row
    info = struct.pack('<IiiHHIIiiII', 40, canvas.width, canvas.height, 1, 24, 0,
                       len(pixels), 2835, 2835, 0, 0)
    offset = 14 + len(info)
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    return header + info + bytes(pixels)


def ico8_bytes(canvas):
    """A one-image .ico: 8 bits per pixel with a 256-entry palette and the
    AND mask (1 = transparent, where the canvas holds None)."""
    colours = [BLACK]
    for row in canvas.px:
        for c in row:
            if c is not None and c not in colours:
                colours.append(c)
    if len(colours) > 256:
        raise SystemExit("make_artwork: the icon has more than 256 colours")
    index = {c: i for i, c in enumerate(colours)}
    w, h = canvas.width, canvas.height
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in colours)
    palette += b'\0' * (4 * (256 - len(colours)))
    xor_row = (w + 3) & ~3
    and_row = ((w + 31) // 32) * 4
    xor = bytearray()
    mask = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytes(index[c] if c is not None else 0 for c in canvas.px[y])
        xor += line + b'\0' * (xor_row - w)
        bits = bytearray(and_row)
        for x, c in enumerate(canvas.px[y]):
            if c is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    info = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 8, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + palette + bytes(xor) + bytes(mask)
    directory = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', w, h, 0, 0, 1, 8, len(image), 6 + 16)
    return directory + entry + image


def png_bytes(canvas, scale, none_colour=(200, 200, 200)):
    """An enlarged preview; transparent pixels show as a light checker."""
    raw = bytearray()
    for y in range(canvas.height * scale):
        raw.append(0)
        for x in range(canvas.width * scale):
            c = canvas.px[y // scale][x // scale]
            if c is None:
                c = none_colour if ((x // 4 + y // 4) % 2) else WHITE
            raw += bytes(c)

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data
                + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))

    ihdr = struct.pack('>IIBBBBB', canvas.width * scale, canvas.height * scale, 8, 2, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr)
            + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


def artwork():
    """Every picture by output file name."""
    strip = toolbar_strip()
    pictures = {
        'toolbar.bmp': strip,
        'toolbar_hot.bmp': strip.mapped(brighter),
        'logo.bmp': logo(),
    }
    for stem, label, arrow in BUTTONS:
        pictures[stem + '_up.bmp'] = button_face(label, arrow, pressed=False)
        pictures[stem + '_down.bmp'] = button_face(label, arrow, pressed=True)
    pictures['Salvadoc.ico'] = icon()
    return pictures


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--out', default=os.path.join(here, '..', 'res'))
    parser.add_argument('--preview', help='also write enlarged PNGs into this folder')
    args = parser.parse_args()

    os.makedirs(args.out, exist_ok=True)
    if args.preview:
        os.makedirs(args.preview, exist_ok=True)
    for name, canvas in artwork().items():
        data = ico8_bytes(canvas) if name.endswith('.ico') else bmp24_bytes(canvas)
        with open(os.path.join(args.out, name), 'wb') as f:
            f.write(data)
        if args.preview:
            scale = 8 if canvas.width <= 32 else 4
            with open(os.path.join(args.preview, os.path.splitext(name)[0] + '.png'), 'wb') as f:
                f.write(png_bytes(canvas, scale))
        print('%-20s %d x %d' % (name, canvas.width, canvas.height))


if __name__ == '__main__':
    main()
