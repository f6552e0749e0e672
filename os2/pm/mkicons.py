#!/usr/bin/env python3
"""Draws the system's message-box icons as OS/2 icon bitmap arrays.

Run it from anywhere; it rewrites system_icons_data.cpp beside itself with
the four icons (information, question, error, warning) as byte arrays, each
with a 32 x 32 and a 40 x 40 colour image and a 16 x 16 monochrome one. The
output is deterministic, so the committed file only changes with the drawing.
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# The 16 standard colours of colour icons.
COLOURS = [(0, 0, 0), (0, 0, 128), (0, 128, 0), (0, 128, 128), (128, 0, 0), (128, 0, 128),
           (128, 128, 0), (192, 192, 192), (128, 128, 128), (0, 0, 255), (0, 255, 0),
           (0, 255, 255), (255, 0, 0), (255, 0, 255), (255, 255, 0), (255, 255, 255)]
BLACK, NAVY, DARKRED, GREY, BLUE, RED, YELLOW, WHITE = 0, 1, 4, 8, 9, 12, 14, 15

# 5 x 7 glyphs for the marks inside the icons; '#' is ink.
GLYPHS = {
    "i": ["..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."],
    "?": [".###.", "#...#", "....#", "..##.", "..#..", ".....", "..#.."],
    "!": ["..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."],
}


def blank(size):
    return [[None] * size for _ in range(size)]


def disc(pixels, colour, rim):
    """A filled circle with a rim of another colour, the size of the icon."""
    size = len(pixels)
    r = size / 2 - 0.5
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2)
            if d <= r:
                pixels[y][x] = rim if d > r - max(1, size // 16) else colour


def triangle(pixels, colour, rim):
    """A triangle standing on its base, point up."""
    size = len(pixels)
    top, bottom = size // 16, size - 1 - size // 16
    for y in range(top, bottom + 1):
        half = (y - top) * (size / 2 - 1) / (bottom - top)
        for x in range(size):
            d = abs(x + 0.5 - size / 2)
            if d <= half + 0.5:
                edge = d > half - max(1, size // 16) or y > bottom - max(1, size // 16)
                pixels[y][x] = rim if edge else colour


def mark(pixels, glyph, colour, scale, dy=0):
    size = len(pixels)
    rows = GLYPHS[glyph]
    x0 = (size - 5 * scale) // 2
    y0 = (size - 7 * scale) // 2 + dy
    for row, line in enumerate(rows):
        for col, ink in enumerate(line):
            if ink == "#":
                for y in range(y0 + row * scale, y0 + (row + 1) * scale):
                    for x in range(x0 + col * scale, x0 + (col + 1) * scale):
                        pixels[y][x] = colour


def cross(pixels, colour, half_width):
    """A diagonal cross through the middle, as thick lines."""
    size = len(pixels)
    a, b = size * 0.3, size * 0.7
    for y in range(size):
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            for (xa, ya, xb, yb) in ((a, a, b, b), (b, a, a, b)):
                dx, dy = xb - xa, yb - ya
                t = max(0.0, min(1.0, ((px - xa) * dx + (py - ya) * dy) / (dx * dx + dy * dy)))
                if math.hypot(xa + t * dx - px, ya + t * dy - py) <= half_width:
                    pixels[y][x] = colour


def draw(kind, size):
    pixels = blank(size)
    scale = max(1, size // 10)
    if kind == "information":
        disc(pixels, WHITE, NAVY)
        mark(pixels, "i", BLUE, scale)
    elif kind == "question":
        disc(pixels, BLUE, NAVY)
        mark(pixels, "?", WHITE, scale)
    elif kind == "error":
        disc(pixels, RED, DARKRED)
        cross(pixels, WHITE, max(1.0, size / 14))
    else:
        triangle(pixels, YELLOW, BLACK)
        mark(pixels, "!", BLACK, scale, size // 10)
    return pixels


def packed_rows(rows, bits):
    """Uncompressed rows, bottom row first, each padded to four bytes."""
    out = bytearray()
    for row in reversed(rows):
        line = bytearray()
        if bits == 1:
            for x in range(0, len(row), 8):
                byte = 0
                for i, value in enumerate(row[x:x + 8]):
                    byte |= (value & 1) << (7 - i)
                line.append(byte)
        else:
            for x in range(0, len(row), 2):
                pair = row[x:x + 2] + [0]
                line.append((pair[0] << 4) | pair[1])
        line += b"\0" * (-len(line) % 4)
        out += line
    return bytes(out)


def info_header2(width, height, bits, compression, image_size, colours):
    """BITMAPINFOHEADER2, 64 bytes: bottom-up rows, RGB colour encoding."""
    return struct.pack("<IIIHHIIIIIIHHHHIIII", 64, width, height, 1, bits, compression, image_size,
                       0, 0, colours, 0, 0, 0, 0, 0, 0, 0, 0, 0)


def colour_table(colours):
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)


def image(kind, size, colour):
    """Masks (AND above XOR, rows bottom-up) and, for a colour image, its 4-bit bits."""
    shape = draw(kind, size)
    and_mask = [[1 if p is None else 0 for p in row] for row in shape]
    if colour:
        xor_mask = [[0] * size for _ in range(size)]
        colour_bits = packed_rows([[0 if p is None else p for p in row] for row in shape], 4)
    else:
        # Monochrome: white where the drawing is light, black elsewhere.
        xor_mask = [[1 if p in (WHITE, YELLOW) else 0 for p in row] for row in shape]
        colour_bits = b""
    return size, colour, (0, 0), packed_rows(and_mask + xor_mask, 1), colour_bits


def icon_file(images):
    """The icon as a bitmap array: one BITMAPARRAYFILEHEADER2 per image, bits after all headers.

    Each image is (size, colour, (cx, cy) of the display it is meant for, mask bits, colour bits)."""
    mono = colour_table([(0, 0, 0), (255, 255, 255)])
    table16 = colour_table(COLOURS)
    header_sizes = [14 + 14 + 64 + len(mono) + (14 + 64 + len(table16) if img[1] else 0) for img in images]
    bits_at = sum(header_sizes)
    headers, bits = bytearray(), bytearray()
    for index, (size, colour, display, mask_bits, colour_bits) in enumerate(images):
        start = sum(header_sizes[:index])
        next_at = start + header_sizes[index] if index + 1 < len(images) else 0
        kind = b"CI" if colour else b"IC"
        mask_offset = bits_at + len(bits)
        bits += mask_bits
        colour_offset = bits_at + len(bits)
        bits += colour_bits
        headers += struct.pack("<2sIIHH", b"BA", 92, next_at, display[0], display[1])
        headers += struct.pack("<2sIhhI", kind, 78, size // 2, size // 2, mask_offset)
        headers += info_header2(size, size * 2, 1, 0, len(mask_bits), 2) + mono
        if colour:
            headers += struct.pack("<2sIhhI", kind, 78, size // 2, size // 2, colour_offset)
            headers += info_header2(size, size, 4, 0, len(colour_bits), 16) + table16
    return bytes(headers + bits)


def main():
    names = ["information", "question", "error", "warning"]
    out = ["// Generated by mkicons.py: the message-box icons as icon bitmap arrays.",
           '#include "os2/pm/system_icons.h"', "", "namespace os2::pm {", "namespace {", ""]
    for name in names:
        data = icon_file([image(name, 32, True), image(name, 40, True), image(name, 16, False)])
        out.append("const unsigned char k%s[] = {" % name.capitalize())
        for i in range(0, len(data), 16):
            out.append("    " + " ".join("0x%02x," % b for b in data[i:i + 16]))
        out.append("};")
        out.append("")
    out += ["}  // namespace", "",
            "std::span<const uint8_t> systemIconFile(LONG sptr) {", "  switch (sptr) {"]
    for name, sptr in zip(names, ["SPTR_ICONINFORMATION", "SPTR_ICONQUESTION", "SPTR_ICONERROR",
                                  "SPTR_ICONWARNING"]):
        out.append("    case %s:" % sptr)
        out.append("      return k%s;" % name.capitalize())
    out += ["    default:", "      return {};", "  }", "}", "", "}  // namespace os2::pm", ""]
    with open(os.path.join(HERE, "system_icons_data.cpp"), "w") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
