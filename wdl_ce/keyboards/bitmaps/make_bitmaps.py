#!/usr/bin/env python3
"""Draws the key bitmaps as PNG files named by resource id (python3 standard library only).

Run from anywhere: writes <id>.png next to this script.
"""
import os
import struct
import zlib

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
RED = (255, 0, 0)
OLIVE = (128, 128, 0)
YELLOW = (255, 255, 0)
GREEN = (0, 128, 0)

# 5 x 7 glyphs, '#' = ink.
GLYPHS = {
    'a': [".....", ".....", ".###.", "....#", ".####", "#...#", ".####"],
    'b': ["#....", "#....", "####.", "#...#", "#...#", "#...#", "####."],
    'c': [".....", ".....", ".####", "#....", "#....", "#....", ".####"],
    '1': ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    '2': [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    '3': ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    '&': [".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#"],
    '!': ["..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."],
    '?': [".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."],
    '%': ["##..#", "##..#", "...#.", "..#..", ".#...", "#..##", "#..##"],
    ':': [".....", "..#..", "..#..", ".....", "..#..", "..#..", "....."],
    '_': [".....", ".....", ".....", ".....", ".....", ".....", "#####"],
    '@': [".###.", "#...#", "#.###", "#.#.#", "#.###", "#....", ".####"],
}


class Canvas:
    def __init__(self, w, h, bg):
        self.w, self.h = w, h
        self.px = [[bg] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        """Filled rectangle, both corners included."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c, t=1):
        self.rect(x0, y0, x1, y0 + t - 1, c)
        self.rect(x0, y1 - t + 1, x1, y1, c)
        self.rect(x0, y0, x0 + t - 1, y1, c)
        self.rect(x1 - t + 1, y0, x1, y1, c)

    def polygon(self, pts, c):
        """Filled polygon, sampled at pixel centres."""
        n = len(pts)
        for y in range(self.h):
            for x in range(self.w):
                px, py = x + 0.5, y + 0.5
                inside = False
                for i in range(n):
                    (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % n]
                    if (ya > py) != (yb > py):
                        xi = xa + (py - ya) * (xb - xa) / (yb - ya)
                        if px < xi:
                            inside = not inside
                if inside:
                    self.set(x, y, c)

    def outline(self, pts, c):
        """Polygon outline, one pixel wide."""
        for i in range(len(pts)):
            self.line(pts[i], pts[(i + 1) % len(pts)], c)

    def line(self, a, b, c):
        (x0, y0), (x1, y1) = a, b
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) or 1
        for i in range(steps + 1):
            self.set(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), c)

    def text(self, s, x, y, c, sx=1, sy=1, gap=1):
        for ch in s:
            g = GLYPHS[ch]
            for gy, row in enumerate(g):
                for gx, v in enumerate(row):
                    if v == '#':
                        self.rect(x + gx * sx, y + gy * sy, x + gx * sx + sx - 1, y + gy * sy + sy - 1, c)
            x += 5 * sx + gap

    def text_width(self, s, sx=1, gap=1):
        return len(s) * 5 * sx + (len(s) - 1) * gap

    def png(self, path):
        raw = b''.join(b'\0' + bytes(v for p in row for v in p) for row in self.px)

        def chunk(tag, data):
            body = tag + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

        with open(path, 'wb') as f:
            f.write(b'\x89PNG\r\n\x1a\n')
            f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 2, 0, 0, 0)))
            f.write(chunk(b'IDAT', zlib.compress(raw, 9)))
            f.write(chunk(b'IEND', b''))


def centred_text(cv, s, c, sx, sy, gap, y=None):
    w = cv.text_width(s, sx, gap)
    if y is None:
        y = (cv.h - 7 * sy) // 2
    cv.text(s, (cv.w - w) // 2, y, c, sx, sy, gap)


def last_piece():      # 144: triangle pointing down onto a bar
    cv = Canvas(48, 40, WHITE)
    cv.polygon([(10, 5), (38, 5), (24, 27)], BLACK)
    cv.rect(8, 30, 39, 34, BLACK)
    return cv


def first_piece():     # 145: triangle pointing up under a bar
    cv = Canvas(48, 40, WHITE)
    cv.rect(8, 5, 39, 9, BLACK)
    cv.polygon([(24, 12), (38, 34), (10, 34)], BLACK)
    return cv


def shift():           # 151: outlined arrow pointing up
    cv = Canvas(30, 24, WHITE)
    cv.outline([(15, 2), (27, 13), (20, 13), (20, 21), (10, 21), (10, 13), (3, 13)], BLACK)
    return cv


def page_up():         # 153: filled arrow pointing up
    cv = Canvas(27, 48, WHITE)
    cv.polygon([(13.5, 6), (25, 22), (18, 22), (18, 42), (9, 42), (9, 22), (2, 22)], BLACK)
    return cv


def page_down():       # 154: filled arrow pointing down
    cv = Canvas(27, 48, WHITE)
    cv.polygon([(9, 6), (18, 6), (18, 26), (25, 26), (13.5, 42), (2, 26), (9, 26)], BLACK)
    return cv


def sonder():          # 156: & ! ? % above : _ @
    cv = Canvas(30, 30, WHITE)
    centred_text(cv, "&!?%", BLACK, 1, 1, 2, 6)
    centred_text(cv, ":_@", BLACK, 1, 1, 3, 17)
    return cv


def alpha():           # 158: the letters abc
    cv = Canvas(35, 30, WHITE)
    centred_text(cv, "abc", BLACK, 2, 2, 1)
    return cv


def digits():          # 165: the digits 123
    cv = Canvas(30, 30, WHITE)
    centred_text(cv, "123", BLACK, 2, 2, 0)
    return cv


def bar_back():        # 159: white return arrow on red
    cv = Canvas(38, 20, RED)
    cv.rect(12, 5, 28, 7, WHITE)        # shaft to the left
    cv.rect(26, 5, 28, 14, WHITE)       # down on the right
    cv.rect(17, 12, 28, 14, WHITE)      # back along the bottom
    cv.polygon([(5, 6), (13, 1), (13, 11)], WHITE)
    return cv


def bar_digits():      # 160: black digits 123 on olive
    cv = Canvas(38, 20, OLIVE)
    cv.text("123", 6, 3, BLACK, 2, 2, 1)
    return cv


def bar_tab():         # 161: black arrow to a stop line on yellow
    cv = Canvas(38, 20, YELLOW)
    cv.rect(6, 9, 24, 11, BLACK)
    cv.polygon([(22, 4), (30, 10), (22, 16)], BLACK)
    cv.rect(31, 3, 32, 17, BLACK)
    return cv


def bar_backspace():   # 162: black arrow pointing left on yellow
    cv = Canvas(38, 20, YELLOW)
    cv.rect(14, 9, 32, 11, BLACK)
    cv.polygon([(5, 10), (15, 3), (15, 17)], BLACK)
    return cv


def bar_delete():      # 163: black crossed box on yellow
    cv = Canvas(38, 20, YELLOW)
    cv.frame(12, 3, 25, 16, BLACK)
    cv.line((12, 3), (25, 16), BLACK)
    cv.line((12, 16), (25, 3), BLACK)
    cv.line((13, 3), (25, 15), BLACK)
    cv.line((12, 15), (24, 3), BLACK)
    return cv


def bar_ok():          # 164: white enter arrow on green
    cv = Canvas(38, 20, GREEN)
    cv.rect(28, 3, 30, 13, WHITE)       # down on the right
    cv.rect(13, 11, 30, 13, WHITE)      # along to the left
    cv.polygon([(6, 12), (14, 6), (14, 18)], WHITE)
    return cv


BITMAPS = {
    144: last_piece, 145: first_piece, 151: shift, 153: page_up, 154: page_down,
    156: sonder, 158: alpha, 159: bar_back, 160: bar_digits, 161: bar_tab,
    162: bar_backspace, 163: bar_delete, 164: bar_ok, 165: digits,
}

if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    for ident, draw in BITMAPS.items():
        draw().png(os.path.join(here, f'{ident}.png'))
