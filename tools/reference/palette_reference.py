#!/usr/bin/env python3
"""A slow, literal re-implementation of the colour quantizer and the palette, for checking the C++ code.

It follows the written steps one by one (population looked up in a dict, channels rewritten before and
after each sort, signed 32-bit sorts, a box list that refuses a second box of the same volume) and does
all non-integer arithmetic in single precision. It only handles opaque images. The seeded images are
generated here and in tests/colour/palette/palette_reference_test.cpp by the same integer recipe; the
printed rows are pasted into that test.
"""
import sys

from colour_reference import add, div, f32, hsl_to_rgb, mul, rgb_to_hsl, sub

RED, GREEN, BLUE = -3, -2, -1


def signed(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v & 0x80000000 else v


def red(c): return (c >> 16) & 0xFF
def green(c): return (c >> 8) & 0xFF
def blue(c): return c & 0xFF


def ignored_hsl(h, s, l):
    return l >= f32(0.95) or l <= f32(0.05) or (h >= 10 and h <= 37 and s <= f32(0.82))


def ignored(c):
    return ignored_hsl(*rgb_to_hsl(red(c), green(c), blue(c)))


def round_half_even(x):
    return int(round(x))


class Quantizer:
    def __init__(self, pixels, max_colors):
        if max_colors <= 0:
            raise ValueError("maxColors must be 1 or greater")
        colors = sorted(pixels)
        hist = {}
        for c in colors:
            hist[c] = hist.get(c, 0) + 1
        self.population = hist
        self.colors = [c for c in sorted(hist) if not ignored(c)]
        if len(self.colors) > max_colors:
            self.result = self.quantize(len(self.colors) - 1, max_colors)
        else:
            self.result = [(c, hist[c]) for c in self.colors]

    # --- boxes: [lower, upper, minR, maxR, minG, maxG, minB, maxB]
    def fit(self, box):
        lo, hi = box[0], box[1]
        rs = [red(self.colors[i]) for i in range(lo, hi + 1)]
        gs = [green(self.colors[i]) for i in range(lo, hi + 1)]
        bs = [blue(self.colors[i]) for i in range(lo, hi + 1)]
        box[2:] = [min(rs), max(rs), min(gs), max(gs), min(bs), max(bs)]
        return box

    @staticmethod
    def volume(box):
        return (box[3] - box[2] + 1) * (box[5] - box[4] + 1) * (box[7] - box[6] + 1)

    def modify(self, dim, lo, hi):
        for i in range(lo, hi + 1):
            c = self.colors[i]
            if dim == BLUE:
                self.colors[i] = signed(0xFF000000 | blue(c) << 16 | green(c) << 8 | red(c))
            elif dim == GREEN:
                self.colors[i] = signed(0xFF000000 | green(c) << 16 | red(c) << 8 | blue(c))

    def split_point(self, box):
        lo, hi = box[0], box[1]
        sides = (box[3] - box[2], box[5] - box[4], box[7] - box[6])
        if sides[0] >= sides[1] and sides[0] >= sides[2]:
            dim = RED
        elif sides[1] >= sides[0] and sides[1] >= sides[2]:
            dim = GREEN
        else:
            dim = BLUE
        self.modify(dim, lo, hi)
        self.colors[lo:hi + 1] = sorted(self.colors[lo:hi + 1])
        self.modify(dim, lo, hi)
        if dim == RED:
            mid = (box[2] + box[3]) // 2
        elif dim == GREEN:
            mid = (box[4] + box[5]) // 2
        else:
            mid = (box[6] + box[7]) // 2
        for i in range(lo, hi):
            c = self.colors[i]
            if dim == RED and red(c) >= mid:
                return i
            if dim == GREEN and green(c) >= mid:
                return i
            if dim == BLUE and blue(c) > mid:
                return i
        return lo

    def quantize(self, last, max_colors):
        boxes = []

        def offer(b):
            if all(self.volume(x) != self.volume(b) for x in boxes):
                boxes.append(b)

        def take_largest():
            best = max(boxes, key=self.volume)
            boxes.remove(best)
            return best

        offer(self.fit([0, last, 0, 0, 0, 0, 0, 0]))
        while len(boxes) < max_colors:
            if not boxes:
                break
            box = take_largest()
            if box[1] - box[0] <= 1:
                break
            split = self.split_point(box)
            new_box = self.fit([split + 1, box[1], 0, 0, 0, 0, 0, 0])
            box[1] = split
            self.fit(box)
            offer(new_box)
            offer(box)
        out = []
        while boxes:
            box = take_largest()
            tr = tg = tb = tp = 0
            for i in range(box[0], box[1] + 1):
                c = self.colors[i]
                p = self.population[c]  # a KeyError here would mean an alpha was rewritten
                tr += p * red(c)
                tg += p * green(c)
                tb += p * blue(c)
                tp += p
            rgb = signed(0xFF000000 | round_half_even(div(f32(tr), f32(tp))) << 16 |
                         round_half_even(div(f32(tg), f32(tp))) << 8 | round_half_even(div(f32(tb), f32(tp))))
            if not ignored(rgb):
                out.append((rgb, tp))
        return out


TARGETS = [  # name, target luma, min, max, target sat, min, max
    ("Vibrant", 0.5, 0.3, 0.7, 1.0, 0.35, 1.0),
    ("LightVibrant", 0.74, 0.55, 1.0, 1.0, 0.35, 1.0),
    ("DarkVibrant", 0.26, 0.0, 0.45, 1.0, 0.35, 1.0),
    ("Muted", 0.5, 0.3, 0.7, 0.3, 0.0, 0.4),
    ("LightMuted", 0.74, 0.55, 1.0, 0.3, 0.0, 0.4),
    ("DarkMuted", 0.26, 0.0, 0.45, 0.3, 0.0, 0.4),
]


def palette(swatches):
    """swatches: list of (packed, population). Returns dict name -> (packed, population) or None."""
    hsls = [rgb_to_hsl(red(c), green(c), blue(c)) for c, _ in swatches]
    highest = max([p for _, p in swatches], default=0)
    chosen = {}
    taken = set()
    for name, tl, lmin, lmax, ts, smin, smax in TARGETS:
        best, best_value = None, None
        for i, (c, p) in enumerate(swatches):
            _, s, l = hsls[i]
            if not (f32(smin) <= s <= f32(smax) and f32(lmin) <= l <= f32(lmax)):
                continue
            if i in taken:
                continue
            a = sub(1, abs(sub(s, ts)))
            b = sub(1, abs(sub(l, tl)))
            c3 = div(f32(p), f32(highest))
            total = add(add(add(0, mul(a, 3)), mul(b, 6.5)), mul(c3, 0.5))
            value = div(total, 10)
            if best is None or value > best_value:
                best, best_value = i, value
        chosen[name] = swatches[best] if best is not None else None
        if best is not None:
            taken.add(best)
    if chosen["Vibrant"] is None and chosen["DarkVibrant"] is not None:
        c = chosen["DarkVibrant"][0]
        h, s, _ = rgb_to_hsl(red(c), green(c), blue(c))
        chosen["Vibrant"] = (signed(hsl_to_rgb(h, s, 0.5)), 0)
    if chosen["DarkVibrant"] is None and chosen["Vibrant"] is not None:
        c = chosen["Vibrant"][0]
        h, s, _ = rgb_to_hsl(red(c), green(c), blue(c))
        chosen["DarkVibrant"] = (signed(hsl_to_rgb(h, s, f32(0.26))), 0)
    return chosen


# --- seeded images, the same recipe as the C++ test -------------------------------------------------

class XorShift:
    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x

    def below(self, n):
        return self.next() % n


def clamp_byte(v):
    return max(0, min(255, v))


def seeded_image(kind, seed, width, height):
    """Returns packed opaque pixels, row by row."""
    rng = XorShift(seed)
    pixels = []
    if kind == "noise":
        for _ in range(width * height):
            pixels.append(signed(0xFF000000 | rng.below(256) << 16 | rng.below(256) << 8 | rng.below(256)))
    elif kind == "clusters":
        centres = [(rng.below(256), rng.below(256), rng.below(256)) for _ in range(6)]
        for _ in range(width * height):
            r, g, b = centres[rng.below(6)]
            r, g, b = (clamp_byte(v + rng.below(41) - 20) for v in (r, g, b))
            pixels.append(signed(0xFF000000 | r << 16 | g << 8 | b))
    else:  # "artwork": two gradients and noise
        for y in range(height):
            for x in range(width):
                r = clamp_byte(x * 255 // max(1, width - 1) + rng.below(31) - 15)
                g = clamp_byte(y * 200 // max(1, height - 1) + 30 + rng.below(31) - 15)
                b = clamp_byte((x + y) * 160 // max(1, width + height - 2) + 60 + rng.below(31) - 15)
                pixels.append(signed(0xFF000000 | r << 16 | g << 8 | b))
    return pixels


CASES = [  # kind, seed, width, height, maxColors
    ("noise", 1, 40, 30, 16),
    ("noise", 7, 99, 99, 16),
    ("clusters", 3, 64, 64, 16),
    ("clusters", 11, 80, 50, 8),
    ("artwork", 5, 90, 70, 16),
    ("artwork", 13, 99, 60, 24),
    ("clusters", 17, 30, 30, 3),
    ("noise", 19, 12, 10, 1),
]


def hex32(v):
    return "0x%08X" % (v & 0xFFFFFFFF)


def main():
    for kind, seed, w, h, n in CASES:
        q = Quantizer(seeded_image(kind, seed, w, h), n)
        p = palette(q.result)
        swatches = ", ".join("{%s, %d}" % (hex32(c), pop) for c, pop in q.result)
        targets = ", ".join("Expected{%s, %d}" % (hex32(p[name][0]), p[name][1]) if p[name] else "std::nullopt"
                            for name, *_ in TARGETS)
        print('    {"%s", %d, %d, %d, %d,\n     {%s},\n     {%s}},' % (kind, seed, w, h, n, swatches, targets))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
