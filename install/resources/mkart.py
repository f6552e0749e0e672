#!/usr/bin/env python3
"""Draws the installer's logo, About logo and icon as OS/2 2.x images.

Run it from anywhere; it rewrites logo.bmp, aboutlogo.bmp and vandrel.ico
beside itself. The output is deterministic, so the committed files only
change when the drawing does.
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# The platform's icon files: their 16 colours, headers and the packing of rows.
sys.path.insert(0, os.path.join(HERE, "..", "..", "os2", "pm"))
from mkicons import colour_table, icon_file, info_header2, packed_rows  # noqa: E402

# A 5 x 7 font for the few letters the pictures use; '#' is ink.
GLYPHS = {
    "V": ["#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "/": ["....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "I": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}


class Canvas:
    """Palette-indexed pixels, row 0 at the top (turned bottom-up on writing)."""

    def __init__(self, width, height, colour=0):
        self.width, self.height = width, height
        self.rows = [[colour] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.rows[y][x] = colour

    def thick_line(self, xa, ya, xb, yb, half_width, colour):
        """A line with square ends, by testing each pixel's distance to the segment."""
        dx, dy = xb - xa, yb - ya
        length2 = dx * dx + dy * dy
        for y in range(min(ya, yb) - half_width, max(ya, yb) + half_width + 1):
            for x in range(min(xa, xb) - half_width, max(xa, xb) + half_width + 1):
                t = max(0.0, min(1.0, ((x - xa) * dx + (y - ya) * dy) / length2))
                px, py = xa + t * dx - x, ya + t * dy - y
                if px * px + py * py <= half_width * half_width:
                    self.put(x, y, colour)

    def text(self, x, y, string, scale, colour):
        for glyph in string:
            for row, line in enumerate(GLYPHS[glyph]):
                for col, ink in enumerate(line):
                    if ink == "#":
                        self.rect(x + col * scale, y + row * scale, x + (col + 1) * scale,
                                  y + (row + 1) * scale, colour)
            x += 6 * scale

    def text_width(self, string, scale):
        return len(string) * 6 * scale - scale


# Palette: 0 black, 1 white, 2 gold, 3 dark gold, 4..35 a blue ramp, 36 grey; the rest black.
def palette():
    colours = [(0, 0, 0), (255, 255, 255), (255, 204, 51), (176, 128, 16)]
    colours += [(8 + i * 2, 24 + i * 4, 64 + i * 5) for i in range(32)]
    colours += [(192, 192, 192)]
    return colours + [(0, 0, 0)] * (256 - len(colours))


BLUE_RAMP = 4


def draw_logo(width, height):
    canvas = Canvas(width, height)
    for y in range(height):
        canvas.rect(0, y, width, y + 1, BLUE_RAMP + 31 - y * 32 // height)
    cx, top, bottom, spread = width // 2, height // 8, height // 2 + height // 10, width // 3
    canvas.thick_line(cx - spread, top, cx, bottom, width // 18 + 1, 3)
    canvas.thick_line(cx + spread, top, cx, bottom, width // 18 + 1, 3)
    canvas.thick_line(cx - spread, top - 3, cx, bottom - 3, width // 18, 2)
    canvas.thick_line(cx + spread, top - 3, cx, bottom - 3, width // 18, 2)
    scale = max(1, width // 60)
    for line, y in (("VANDREL", height * 7 // 10), ("OS/2", height * 7 // 10 + 10 * scale)):
        canvas.text((width - canvas.text_width(line, scale)) // 2, y, line, scale, 1)
    return canvas


def draw_about_logo(size):
    canvas = Canvas(size, size, BLUE_RAMP + 20)
    canvas.thick_line(size // 5, size // 5, size // 2, size * 4 // 5, size // 12, 2)
    canvas.thick_line(size * 4 // 5, size // 5, size // 2, size * 4 // 5, size // 12, 2)
    return canvas


def rle8(canvas):
    """RLE8 of the rows, bottom row first: runs of equal bytes, literal runs, end codes."""
    out = bytearray()
    for row in reversed(canvas.rows):
        x = 0
        while x < len(row):
            run = 1
            while x + run < len(row) and run < 255 and row[x + run] == row[x]:
                run += 1
            if run >= 3 or len(row) - x < 3:
                out += bytes((run, row[x]))
                x += run
                continue
            end = x
            while end < len(row) and end - x < 255:
                if end + 2 < len(row) and row[end] == row[end + 1] == row[end + 2]:
                    break
                end += 1
            literal = row[x:end]
            if len(literal) < 3:
                for value in literal:
                    out += bytes((1, value))
            else:
                out += bytes((0, len(literal))) + bytes(literal)
                if len(literal) % 2:
                    out += b"\0"
            x = end
        out += b"\0\0"
    out[-2:] = b"\0\1"
    return bytes(out)


def bitmap_file(canvas):
    """An OS/2 2.x bitmap file: BITMAPFILEHEADER2, 256 colours, 8 bits per pixel, RLE8."""
    bits = rle8(canvas)
    table = colour_table(palette())
    offset = 14 + 64 + len(table)
    header = struct.pack("<2sIhhI", b"BM", offset + len(bits), 0, 0, offset)
    return header + info_header2(canvas.width, canvas.height, 8, 1, len(bits), 256) + table + bits


GOLD, NAVY, WHITE = 14, 1, 15


def icon_shape(size):
    """A navy disc with a gold V; None marks the transparent pixels."""
    pixels = [[None] * size for _ in range(size)]
    r = size / 2
    for y in range(size):
        for x in range(size):
            if (x + 0.5 - r) ** 2 + (y + 0.5 - r) ** 2 <= r * r:
                pixels[y][x] = NAVY
    vee = Canvas(size, size, -1)
    vee.thick_line(size // 4, size // 4, size // 2, size * 3 // 4, max(1, size // 12), GOLD)
    vee.thick_line(size * 3 // 4, size // 4, size // 2, size * 3 // 4, max(1, size // 12), GOLD)
    for y in range(size):
        for x in range(size):
            if vee.rows[y][x] == GOLD and pixels[y][x] is not None:
                pixels[y][x] = GOLD
    return pixels


def icon_image(size, colour, display):
    """One image of the array: masks (XOR half at the bottom, AND half above), colour bits."""
    shape = icon_shape(size)
    and_mask = [[1 if p is None else 0 for p in row] for row in shape]
    if colour:
        xor_mask = [[0] * size for _ in range(size)]
        colour_rows = [[0 if p is None else p for p in row] for row in shape]
    else:
        xor_mask = [[1 if p == GOLD else 0 for p in row] for row in shape]
        colour_rows = None
    # Rows go bottom-up: the XOR mask's rows come first, then the AND mask's.
    mask_bits = packed_rows(and_mask + xor_mask, 1)
    colour_bits = packed_rows(colour_rows, 4) if colour else b""
    return size, colour, display, mask_bits, colour_bits


def main():
    with open(os.path.join(HERE, "logo.bmp"), "wb") as out:
        out.write(bitmap_file(draw_logo(249, 279)))
    with open(os.path.join(HERE, "aboutlogo.bmp"), "wb") as out:
        out.write(bitmap_file(draw_about_logo(64)))
    images = [icon_image(16, False, (0, 0)), icon_image(32, True, (0, 0)),
              icon_image(20, False, (0, 0)), icon_image(40, True, (1024, 768))]
    with open(os.path.join(HERE, "vandrel.ico"), "wb") as out:
        out.write(icon_file(images))


if __name__ == "__main__":
    main()
