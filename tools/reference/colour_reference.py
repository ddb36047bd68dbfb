#!/usr/bin/env python3
"""Reference values for the colour conversions, computed apart from the C++ code.

Every intermediate result is rounded to single precision (numpy float32 when present, otherwise a
struct pack/unpack after every operation). Prints C++ table rows for tests/colour/colorutils_test.cpp.
"""
import math
import struct

try:
    import numpy as np

    def f32(x):
        return float(np.float32(x))
except ImportError:  # pragma: no cover
    def f32(x):
        return struct.unpack("<f", struct.pack("<f", x))[0]


def add(a, b): return f32(f32(a) + f32(b))
def sub(a, b): return f32(f32(a) - f32(b))
def mul(a, b): return f32(f32(a) * f32(b))
def div(a, b): return f32(f32(a) / f32(b))
def fmod(a, b): return f32(math.fmod(f32(a), f32(b)))  # fmod is exact: the result is already a float32


def rgb_to_hsl(r, g, b):
    rf, gf, bf = div(r, 255), div(g, 255), div(b, 255)
    hi, lo = max(rf, gf, bf), min(rf, gf, bf)
    light = mul(add(hi, lo), 0.5)
    if hi == lo:
        return (0.0, 0.0, light)
    d = sub(hi, lo)
    if hi == rf:
        sixths = fmod(div(sub(gf, bf), d), 6)
    elif hi == gf:
        sixths = add(div(sub(bf, rf), d), 2)
    else:
        sixths = add(div(sub(rf, gf), d), 4)
    sat = div(d, sub(1, abs(sub(mul(2, light), 1))))
    return (fmod(mul(sixths, 60), 360), sat, light)


def to_channel(v):
    n = round(mul(255, v))  # Python rounds half to even
    return min(255, max(0, n))


def hsl_to_rgb(h, s, l):
    h, s, l = f32(h), f32(s), f32(l)
    chroma = mul(sub(1, abs(sub(mul(2, l), 1))), s)
    m = sub(l, mul(0.5, chroma))
    x = mul(chroma, sub(1, abs(sub(fmod(div(h, 60), 2), 1))))
    seg = int(math.trunc(h))
    seg = int(seg / 60) if seg >= 0 else -((-seg) // 60)
    rows = {
        0: (add(chroma, m), add(x, m), m),
        1: (add(x, m), add(chroma, m), m),
        2: (m, add(chroma, m), add(x, m)),
        3: (m, add(x, m), add(chroma, m)),
        4: (add(x, m), m, add(chroma, m)),
        5: (add(chroma, m), m, add(x, m)),
        6: (add(chroma, m), m, add(x, m)),
    }
    if seg not in rows:
        return 0xFF000000
    red, green, blue = (to_channel(v) for v in rows[seg])
    return 0xFF000000 | red << 16 | green << 8 | blue


def float_to_byte(v):
    v = f32(v)
    v = min(1.0, max(0.0, v))
    return round(mul(v, 255))


def cpp_float(x):
    text = "%.9g" % x
    if "e" not in text and "." not in text:
        text += ".0"
    return text + "f"


RGB_CASES = [
    (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 0, 255), (255, 255, 0), (0, 255, 255),
    (128, 128, 128), (0, 0, 0), (255, 255, 255), (200, 30, 100), (200, 100, 30), (30, 200, 100),
    (100, 30, 200), (12, 34, 56), (250, 240, 230), (180, 120, 60), (64, 64, 65), (254, 1, 2),
    (1, 2, 254), (90, 180, 91), (220, 90, 160), (17, 200, 17), (140, 60, 61), (77, 150, 201),
    (3, 3, 2), (240, 120, 200), (255, 128, 0), (120, 130, 140), (10, 250, 140), (99, 0, 1),
]

HSL_CASES = [
    (0, 1, 0.5), (-60, 1, 0.5), (-30, 1, 0.5), (-59.5, 0.8, 0.4), (360, 1, 0.5), (359.9, 0.5, 0.5),
    (420, 1, 0.5), (419.9, 1, 0.5), (60, 1, 0.5), (120, 0.5, 0.25), (180, 0.3, 0.75), (240, 1, 0.26),
    (300, 1, 0.5), (30.5, 0.82, 0.6), (200, 0, 0.5), (37, 0.4, 0.3), (10, 1.0, 0.74), (-1, 1, 0.5),
    (299.99, 0.7, 0.45), (150, 1.2, 0.5), (0, 0, 0.5), (90, 0, 126.5 / 255), (45, 0, 2.5 / 255),
]

# Values whose scaled value lies on a half: ties round to even.
BYTE_CASES = [0.5 / 255, 1.5 / 255, 2.5 / 255, 3.5 / 255, 126.5 / 255, 127.5 / 255, 128.5 / 255, 254.5 / 255,
              1.0, 1.5, -0.25, 0.999, 0.0021, 0.998, 0.7]


def main():
    print("// RGBtoHSL: r, g, b -> h, s, l")
    for r, g, b in RGB_CASES:
        h, s, l = rgb_to_hsl(r, g, b)
        print("    {%d, %d, %d, {%s, %s, %s}}," % (r, g, b, cpp_float(h), cpp_float(s), cpp_float(l)))
    print("// HSLtoRGB: h, s, l -> packed")
    for h, s, l in HSL_CASES:
        print("    {{%s, %s, %s}, 0x%08X}," % (cpp_float(f32(h)), cpp_float(f32(s)), cpp_float(f32(l)),
                                             hsl_to_rgb(h, s, l)))
    print("// round trip: r, g, b -> packed")
    for r, g, b in RGB_CASES:
        print("    {%d, %d, %d, 0x%08X}," % (r, g, b, hsl_to_rgb(*rgb_to_hsl(r, g, b))))
    print("// float channel -> byte")
    for v in BYTE_CASES:
        print("    {%s, %d}," % (cpp_float(f32(v)), float_to_byte(v)))


if __name__ == "__main__":
    main()
