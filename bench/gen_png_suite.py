#!/usr/bin/env python3
"""Write a folder-comparison suite of PNG screenshots for the batch benchmarks.

Standard library only. Writes EXPECTED/screen-NNNN.png and ACTUAL/screen-NNNN.png
for N pairs of WIDTHxHEIGHT pictures (default 1000x1000, one megapixel), and
SUITE/truth.json with each pair's exact number of differing pixels.

The pictures look like application screenshots: a title bar, a side bar, cards
with borders, lines of text-like glyphs in dark grey on light backgrounds, a
gradient banner and a photo-like noisy area. Each of --screens distinct screens
is drawn once; pair i shows screen i modulo --screens. The actual picture of a
pair is the expected file's very bytes, except for --differ percent of the
pairs (spread evenly), whose actual picture is the screen with a few changes:
a word of other glyphs, a card moved by one pixel, a colour changed by 2 in
one channel and a corner of the photo redrawn.

Rows are stored with the Up filter (the first with None) and compressed with
zlib at level 6, as common screenshot tools do.

usage: gen_png_suite.py [--pairs N] [--size WxH] [--screens K] [--differ P] SUITE
"""
import argparse
import json
import os
import random
import struct
import sys
import zlib

SEED = 20250611


def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)


def up_filtered(pix, w, h):
    """The PNG data stream of RGB rows: filter byte, then each row minus the
    row above, byte by byte modulo 256 (SWAR subtraction on whole-row ints)."""
    row = 3 * w
    high = int.from_bytes(b'\x80' * row, 'little')
    ones = (1 << (8 * row)) - 1
    out = bytearray()
    prev = None
    for y in range(h):
        line = pix[y * row:(y + 1) * row]
        if prev is None:
            out += b'\x00' + line
        else:
            a = int.from_bytes(line, 'little')
            b = int.from_bytes(prev, 'little')
            d = ((a | high) - (b & ~high & ones)) ^ ((a ^ b ^ ones) & high)
            out += b'\x02' + (d & ones).to_bytes(row, 'little')
        prev = line
    return bytes(out)


def png_bytes(pix, w, h):
    ihdr = struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) +
            chunk(b'IDAT', zlib.compress(up_filtered(pix, w, h), 6)) + chunk(b'IEND', b''))


class Canvas:
    def __init__(self, w, h, colour):
        self.w, self.h = w, h
        self.pix = bytearray(bytes(colour) * (w * h))

    def rect(self, x0, y0, rw, rh, colour):
        x0, y0 = max(0, x0), max(0, y0)
        rw, rh = min(rw, self.w - x0), min(rh, self.h - y0)
        if rw <= 0 or rh <= 0:
            return
        line = bytes(colour) * rw
        for y in range(y0, y0 + rh):
            o = 3 * (y * self.w + x0)
            self.pix[o:o + 3 * rw] = line

    def frame(self, x0, y0, rw, rh, colour):
        self.rect(x0, y0, rw, 1, colour)
        self.rect(x0, y0 + rh - 1, rw, 1, colour)
        self.rect(x0, y0, 1, rh, colour)
        self.rect(x0 + rw - 1, y0, 1, rh, colour)

    def glyph(self, x0, y0, bits, ink, paper):
        """A 6x9 glyph from 54 bits; edge pixels half-way between ink and paper."""
        soft = tuple((i + p) // 2 for i, p in zip(ink, paper))
        for gy in range(9):
            y = y0 + gy
            if y >= self.h:
                return
            for gx in range(6):
                x = x0 + gx
                if x >= self.w:
                    break
                on = bits >> (gy * 6 + gx) & 1
                if on:
                    edge = gx == 0 or gx == 5 or not (bits >> (gy * 6 + gx - 1) & 1)
                    o = 3 * (y * self.w + x)
                    self.pix[o:o + 3] = bytes(soft if edge else ink)

    def text(self, x0, y0, words, rng, ink, paper, width):
        x = x0
        for _ in range(words):
            letters = rng.randint(2, 9)
            if x + 7 * letters > x0 + width:
                break
            for _ in range(letters):
                self.glyph(x, y0, rng.getrandbits(54) & 0x1EF7BDEF7BDE, ink, paper)
                x += 7
            x += 5

    def gradient(self, x0, y0, rw, rh, left, right):
        line = bytearray()
        for i in range(rw):
            line += bytes(l + (r - l) * i // max(1, rw - 1) for l, r in zip(left, right))
        for y in range(y0, min(self.h, y0 + rh)):
            o = 3 * (y * self.w + x0)
            self.pix[o:o + 3 * rw] = line

    def photo(self, x0, y0, rw, rh, rng):
        for y in range(y0, min(self.h, y0 + rh)):
            o = 3 * (y * self.w + x0)
            base = bytes(((x * 2 + y) // 3 % 160 + 40) for x in range(3 * rw))
            noise = rng.randbytes(3 * rw)
            self.pix[o:o + 3 * rw] = bytes((b + (n & 31)) & 255 for b, n in zip(base, noise))


def screen(w, h, index):
    """One screen's picture and the places its changed variant touches."""
    rng = random.Random(SEED + index)
    paper = (rng.randint(236, 250),) * 3
    c = Canvas(w, h, paper)
    accent = (rng.randint(20, 90), rng.randint(60, 140), rng.randint(150, 230))
    c.rect(0, 0, w, 48, accent)
    c.text(16, 20, 6, rng, (255, 255, 255), accent, w // 2)
    side = w // 5
    c.rect(0, 48, side, h - 48, (rng.randint(40, 60),) * 3)
    for i in range(12):
        c.text(12, 70 + 32 * i, 2, rng, (220, 220, 220), (50, 50, 50), side - 24)
    c.gradient(side + 20, 64, w - side - 40, 90, accent, (250, 250, 250))
    cards = []
    y = 180
    while y + 160 < h:
        cw = (w - side - 60) // 2
        for col in range(2):
            x = side + 20 + col * (cw + 20)
            c.rect(x, y, cw, 150, (255, 255, 255))
            c.frame(x, y, cw, 150, (200, 200, 205))
            for line in range(6):
                c.text(x + 12, y + 14 + 20 * line, 9, rng, (40, 40, 48), (255, 255, 255), cw - 24)
            cards.append((x, y, cw, 150))
        y += 170
    px, py, pw, ph = w - 260, h - 220, 220, 180
    c.photo(px, py, pw, ph, rng)
    return c, cards, (px, py, pw, ph)


def variant(c, cards, photo, index):
    """The screen with a few changes; returns its picture."""
    rng = random.Random(SEED * 7 + index)
    v = Canvas(c.w, c.h, (0, 0, 0))
    v.pix[:] = c.pix
    x, y, cw, ch = cards[rng.randrange(len(cards))]
    v.rect(x + 12, y + 54, 80, 9, (255, 255, 255))
    v.text(x + 12, y + 54, 2, rng, (40, 40, 48), (255, 255, 255), 80)
    x, y, cw, ch = cards[rng.randrange(len(cards))]
    row = 3 * c.w
    for yy in range(y, y + ch):
        o = yy * row + 3 * x
        v.pix[o + 3:o + 3 * (cw + 1)] = c.pix[o:o + 3 * cw]
    px, py, pw, ph = photo
    v.photo(px, py, pw // 3, ph // 3, rng)
    o = 3 * (10 * c.w + c.w // 2)
    v.pix[o + 1] = (v.pix[o + 1] + 2) % 256
    return v.pix


def differing(a, b):
    return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])


def main():
    p = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    p.add_argument('suite')
    p.add_argument('--pairs', type=int, default=1000)
    p.add_argument('--size', default='1000x1000')
    p.add_argument('--screens', type=int, default=40)
    p.add_argument('--differ', type=int, default=50, help='percent of pairs that differ')
    args = p.parse_args()
    w, h = (int(v) for v in args.size.lower().split('x'))
    if w < 400 or h < 400:
        sys.exit('gen_png_suite.py: pictures need at least 400x400 pixels')
    expected = os.path.join(args.suite, 'expected')
    actual = os.path.join(args.suite, 'actual')
    os.makedirs(expected, exist_ok=True)
    os.makedirs(actual, exist_ok=True)
    screens = {}
    truth = {}
    differs_so_far = 0
    for i in range(args.pairs):
        s = i % args.screens
        if s not in screens:
            c, cards, photo = screen(w, h, s)
            screens[s] = (c, cards, photo, png_bytes(c.pix, w, h))
        c, cards, photo, data = screens[s]
        name = f'screen-{i:04d}.png'
        with open(os.path.join(expected, name), 'wb') as f:
            f.write(data)
        differ = (i + 1) * args.differ // 100 > differs_so_far
        if differ:
            differs_so_far += 1
            v = variant(c, cards, photo, i)
            with open(os.path.join(actual, name), 'wb') as f:
                f.write(png_bytes(v, w, h))
            truth[name] = differing(c.pix, v)
        else:
            with open(os.path.join(actual, name), 'wb') as f:
                f.write(data)
            truth[name] = 0
    with open(os.path.join(args.suite, 'truth.json'), 'w') as f:
        json.dump(truth, f, indent=0, sort_keys=True)
    print(f'{args.pairs} pairs of {w}x{h} PNGs in {args.suite}, {differs_so_far} differing')


if __name__ == '__main__':
    main()
