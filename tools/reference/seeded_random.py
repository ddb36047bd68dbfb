#!/usr/bin/env python3
"""Reference values for the daily draw, computed apart from the C++ code.

Prints the tables embedded in tests/common/seededrandom_test.cpp. Run: python3 seeded_random.py
"""

import datetime

MBIG = 2147483647
MSEED = 161803398


def wrap32(value):
    value &= 0xFFFFFFFF
    return value - 0x100000000 if value >= 0x80000000 else value


class Generator:
    def __init__(self, seed):
        sub = MBIG if seed == -2147483648 else abs(seed)
        a = [0] * 56
        mj = wrap32(MSEED - sub)
        a[55] = mj
        mk = 1
        for i in range(1, 55):
            ii = (21 * i) % 55
            a[ii] = mk
            mk = wrap32(mj - mk)
            if mk < 0:
                mk = wrap32(mk + MBIG)
            mj = a[ii]
        for _ in range(4):
            for i in range(1, 56):
                a[i] = wrap32(a[i] - a[1 + (i + 30) % 55])
                if a[i] < 0:
                    a[i] = wrap32(a[i] + MBIG)
        self.a = a
        self.inext = 0
        self.inextp = 21

    def step(self):
        self.inext = 1 if self.inext + 1 >= 56 else self.inext + 1
        self.inextp = 1 if self.inextp + 1 >= 56 else self.inextp + 1
        r = wrap32(self.a[self.inext] - self.a[self.inextp])
        if r == MBIG:
            r -= 1
        if r < 0:
            r = wrap32(r + MBIG)
        self.a[self.inext] = r
        return r

    def sample(self):
        return self.step() * (1.0 / 2147483647.0)

    def next(self, maximum):
        return int(self.sample() * maximum)  # int() truncates towards zero


def days_since_epoch(date):
    return (date - datetime.date(1970, 1, 1)).days


def seeded_random(seed, maximum, date):
    s = wrap32(seed + wrap32(days_since_epoch(date)))
    return Generator(s).next(maximum)


SEEDS = [0, 1, -1, 42, 19723, 161803398, 161803399, -1000000007, 2147483646, 2147483647, -2147483647,
         -2147483648]
MAXES = [7, 100, 2147483647]
DATES = [datetime.date(1969, 12, 31), datetime.date(1970, 1, 1), datetime.date(2024, 1, 1),
         datetime.date(2038, 1, 19)]
DRAW_SEEDS = [0, -19723, 12345, -2147483648, 2147483647, 2147483647 - 19722]

def wrapped(items, indent):
    lines, line = [], indent
    for item in items:
        if len(line) + len(item) + 2 > 108:
            lines.append(line.rstrip())
            line = indent
        line += item + ", "
    lines.append(line.rstrip())
    return "\n".join(lines)


if __name__ == "__main__":
    print("// seed, max, first five draws of one generator")
    for seed in SEEDS:
        for maximum in MAXES:
            g = Generator(seed)
            draws = ", ".join(str(g.next(maximum)) for _ in range(5))
            print(f"    {{{seed}, {maximum}, {{{draws}}}}},")
    print("// seed, first 60 raw steps")
    for seed in [0, 42, 2147483647]:
        g = Generator(seed)
        print(f"    {{{seed},\n     {{")
        print(wrapped([str(g.step()) for _ in range(60)], "         "))
        print("     }},")
    print("// date, seed, max, draw")
    for date in DATES:
        for seed in DRAW_SEEDS:
            for maximum in [100, 2147483647]:
                v = seeded_random(seed, maximum, date)
                print(f"    {{{{{date.year}, {date.month}, {date.day}}}, {seed}, {maximum}, {v}}},")
