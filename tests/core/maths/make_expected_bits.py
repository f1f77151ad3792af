#!/usr/bin/env python3
"""Writes ExpectedBits.h: the correctly rounded results the exact maths must give, worked out with
300-bit arithmetic (Debian's python3-mpmath), independently of any C library.

    python3 tests/core/maths/make_expected_bits.py > tests/core/maths/ExpectedBits.h

The inputs are formed exactly as the chain forms them (Python's floats are IEEE doubles, rounded
after every operation; float32 steps go through struct).
"""
import random
import struct

from mpmath import mp, mpf, exp, log, power

mp.prec = 300

RATES = [8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000]
TWO_PI = 6.28318530717958


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def bits64(x):
    return struct.unpack('<Q', struct.pack('<d', x))[0]


def bits32(x):
    return struct.unpack('<I', struct.pack('<f', x))[0]


def from_bits32(b):
    return struct.unpack('<f', struct.pack('<I', b))[0]


def double_of(value):
    return float(value)          # mpmath rounds to nearest, ties to even


def float_of(value):
    # Nearest float32: round to 24 bits with mpmath, then the exponent range is never left here.
    with mp.workprec(24):
        return float(+value)


def exp_bits(x):
    return bits64(double_of(exp(mpf(x))))


lines = ['// Written by make_expected_bits.py beside this file: do not edit.', '#pragma once', '',
         '#include <cstdint>', '', 'namespace expected_bits', '{']

lines.append('    constexpr double usualRates[] { ' + ', '.join(f'{r}.0' for r in RATES) + ' };')
lines.append('')
lines.append('    // e^(hz * -6.28318530717958 / rate) for every whole hertz from 20 to 1000 (the corners the')
lines.append('    // chain accepts), one row per usual rate.')
lines.append('    constexpr std::uint64_t bassCoefficient[13][981] {')
for fs in RATES:
    row = [exp_bits(float(hz) * -TWO_PI / fs) for hz in range(20, 1001)]
    lines.append('        {')
    for i in range(0, len(row), 6):
        lines.append('            ' + ' '.join(f'0x{b:016x}ULL,' for b in row[i:i + 6]))
    lines.append('        },')
lines.append('    };')
lines.append('')

unusual = [1001.0, 2000.0, 12345.0, 37800.0, 44056.0, 47952.0, 50000.0, 705600.0, 768000.0, 2822400.0, 1e7]
lines.append('    // e^(-1 / (rate * 0.3)), the averaging constant, at the usual rates and some others.')
lines.append('    struct RateValue { double rate; std::uint64_t bits; };')
lines.append('    constexpr RateValue averaging[] {')
for fs in RATES + unusual:
    lines.append(f'        {{ {float(fs)!r}, 0x{exp_bits(-1.0 / (fs * 0.3)):016x}ULL }},')
lines.append('    };')
lines.append('')

random.seed(20240607)
lines.append('    // e^x for arguments spread over the whole range of normal results, by their bits.')
lines.append('    struct ExpCase { std::uint64_t argument, bits; };')
lines.append('    constexpr ExpCase exps[] {')
args = []
for _ in range(600):
    args.append(random.uniform(-708.39, 709.78))
for _ in range(600):
    args.append(random.uniform(-7.0, 1.0) * 2.0 ** -random.randint(0, 60))
for x in args:
    lines.append(f'        {{ 0x{bits64(x):016x}ULL, 0x{exp_bits(x):016x}ULL }},')
lines.append('    };')
lines.append('')

lines.append('    // 10^(gain / 20) for every 0.1 dB step from -24 to +24 as the parameter snaps it')
lines.append('    // (-24 + 0.1 n, in float), the quotient rounded to float.')
lines.append('    constexpr std::uint32_t gainStep[481] {')
row = []
for n in range(481):
    g = f32(-24.0 + f32(f32(0.1) * n))
    y = f32(g / 20.0)
    row.append(bits32(float_of(power(10, mpf(y)))))
for i in range(0, len(row), 8):
    lines.append('        ' + ' '.join(f'0x{b:08x}u,' for b in row[i:i + 8]))
lines.append('    };')
lines.append('')

lines.append('    // 10^y and log10 (x) for floats spread over their whole ranges, by their bits.')
lines.append('    struct FloatCase { std::uint32_t argument, bits; };')
lines.append('    constexpr FloatCase powersOfTen[] {')
for _ in range(1500):
    y = f32(random.uniform(-37.9, 38.5) if random.random() < 0.5 else random.uniform(-1.25, 1.25))
    lines.append(f'        {{ 0x{bits32(y):08x}u, 0x{bits32(float_of(power(10, mpf(y)))):08x}u }},')
lines.append('    };')
lines.append('    constexpr FloatCase logarithms[] {')
xs = [from_bits32(random.randint(0x00800000, 0x7f7fffff)) for _ in range(1000)]
xs += [f32(random.uniform(1e-5, 4.0)) for _ in range(1000)]
xs += [f32(1.0 + k * 2.0 ** -23) for k in range(-40, 41)]
for x in xs:
    lines.append(f'        {{ 0x{bits32(x):08x}u, 0x{bits32(float_of(log(mpf(x), 10))):08x}u }},')
lines.append('    };')
lines.append('')
lines.append('    // The peak meter\'s level, max (-100, log10 (gain) rounded to float, times 20 in float).')
lines.append('    constexpr FloatCase decibels[] {')
gains = [0.5, 2.0, 0.7, 0.99999994, 1.0000001, 1.5, 3.0, 1e-5, 1.0001e-5, 9.9e-6, 0.001, 123.456]
gains += [f32(random.uniform(1e-5, 2.0)) for _ in range(300)]
for g in gains:
    g = f32(g)
    level = max(-100.0, f32(float_of(log(mpf(g), 10)) * 20.0))
    lines.append(f'        {{ 0x{bits32(g):08x}u, 0x{bits32(level):08x}u }},')
lines.append('    };')
lines.append('}')
print('\n'.join(lines))
