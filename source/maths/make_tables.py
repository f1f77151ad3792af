#!/usr/bin/env python3
"""Writes MathsTables.h: the constants of the exact exponential and logarithm, each the nearest
double (or a pair: the nearest double and the nearest double to what it leaves) to a value worked
out with 300-bit arithmetic (Debian's python3-mpmath).

    python3 source/maths/make_tables.py > source/maths/MathsTables.h
"""
from mpmath import mp, mpf, log, exp, floor, ldexp

mp.prec = 300


def nearest(x):
    """The double nearest to x, ties to even (mpmath's own rounding to 53 bits)."""
    return float(mp.mpf(x))


def pair(x):
    hi = nearest(x)
    lo = nearest(x - mpf(hi))
    return hi, lo


def truncated(x, bits):
    """x cut to its first `bits` significant bits, towards zero."""
    e = int(floor(log(abs(x), 2)))
    scale = ldexp(mpf(1), bits - 1 - e)
    return float(floor(abs(x) * scale) / scale) * (1 if x > 0 else -1)


def hexOf(d):
    return d.hex() if d != 0.0 else "0x0p+0"


def dd(name, value):
    hi, lo = pair(value)
    return f"    constexpr DoubleDouble {name} {{ {hexOf(hi)}, {hexOf(lo)} }};"


ln2 = log(2)
ln10 = log(10)
step = ln2 / 64

# ln 2 / 64 in three parts: the first two short enough that a whole multiple below 2^17 of each is
# exact in a double.
step1 = truncated(step, 36)
step2 = truncated(step - mpf(step1), 36)
step3 = nearest(step - mpf(step1) - mpf(step2))

lines = []
lines.append("// Written by make_tables.py beside this file: do not edit.")
lines.append("#pragma once")
lines.append("")
lines.append('#include "DoubleDouble.h"')
lines.append("")
lines.append("namespace MathsTables")
lines.append("{")
lines.append(f"    // 64 / ln 2, and ln 2 / 64 in three parts.")
lines.append(f"    constexpr double sixtyFourOverLn2 = {hexOf(nearest(64 / ln2))};")
lines.append(f"    constexpr double ln2Over64Part1 = {hexOf(step1)};")
lines.append(f"    constexpr double ln2Over64Part2 = {hexOf(step2)};")
lines.append(f"    constexpr double ln2Over64Part3 = {hexOf(step3)};")
lines.append("")
lines.append("    // 2^(j/64) for j from 0 to 63.")
lines.append("    constexpr DoubleDouble twoToTheJOver64[64] {")
for j in range(64):
    hi, lo = pair(mp.power(2, mpf(j) / 64))
    lines.append(f"        {{ {hexOf(hi)}, {hexOf(lo)} }},")
lines.append("    };")
lines.append("")
lines.append("    // 1/n! for n from 0 to 11 (the Taylor coefficients of exp).")
lines.append("    constexpr DoubleDouble inverseFactorial[12] {")
fact = 1
for n in range(12):
    if n > 0:
        fact *= n
    hi, lo = pair(mpf(1) / fact)
    lines.append(f"        {{ {hexOf(hi)}, {hexOf(lo)} }},")
lines.append("    };")
lines.append("")
lines.append(dd("ln10", ln10))
lines.append(dd("log10Of2", log(2, 10)))
lines.append(dd("inverseLn10", 1 / ln10))
lines.append("")
lines.append("    // log10 (1 + i/128) for i from 0 to 126; the last interval, just below 2, is taken as")
lines.append("    // half of 2 (log10 1 = 0) so that values just below 1 keep their accuracy.")
lines.append("    constexpr DoubleDouble log10OfStart[128] {")
for i in range(128):
    hi, lo = pair(log(1 + mpf(i) / 128, 10)) if i < 127 else (0.0, 0.0)
    lines.append(f"        {{ {hexOf(hi)}, {hexOf(lo)} }},")
lines.append("    };")
lines.append("")
lines.append("    // (-1)^(k+1) / k for k from 1 to 16: the Taylor coefficients of log (1 + z).")
lines.append("    constexpr DoubleDouble log1pCoefficient[17] {")
lines.append("        { 0x0p+0, 0x0p+0 },")
for k in range(1, 17):
    hi, lo = pair(mpf((-1) ** (k + 1)) / k)
    lines.append(f"        {{ {hexOf(hi)}, {hexOf(lo)} }},")
lines.append("    };")
lines.append("")
lines.append("    // (-1)^(k+1) / (k ln 10) for k from 1 to 8: log10 (1 + z) for small z, in doubles.")
lines.append("    constexpr double log10OnePlusCoefficient[9] {")
lines.append("        0x0p+0,")
for k in range(1, 9):
    lines.append(f"        {hexOf(nearest(mpf((-1) ** (k + 1)) / (k * ln10)))},")
lines.append("    };")
lines.append("}")
print("\n".join(lines))
