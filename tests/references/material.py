#!/usr/bin/env python3
"""Writes a short stereo mix, the same bits on every machine, as WAV or AIFF files.

    material.py RATE SECONDS FILE:BITS[:VARIANT]...

FILE ends in .wav or .aif; BITS is 16, 24 or 32 (32-bit float, WAV only). The mix is a bar of drums, a bass line, a
chord pad spread across the stereo field and an echo that crosses sides, with a slight DC offset
on the left: material on which every stage of the plug-in has something to do. Only additions,
multiplications and divisions are used (sine and exponential are computed here, not by the C
library), so the samples are the same on every platform. Variants give the files a check must
find faults in:
    mix         the mix itself (the default)
    mono        one channel: the left of the mix
    inverted    the right channel's polarity turned over
    clipped     driven into full scale, with flat tops
    lopsided    the right channel 14 dB down, with silence at the start
"""
import struct
import sys

TWO_PI = 6.283185307179586


def sine_cycles(phase):
    """sin(2 pi phase), by range reduction and a Taylor series."""
    p = phase - int(phase)
    if p < 0.0:
        p += 1.0
    if p >= 0.5:
        p -= 1.0
    x = TWO_PI * p
    x2 = x * x
    term, total = x, x
    for n in range(1, 10):
        term = -term * x2 / ((2 * n) * (2 * n + 1))
        total += term
    return total


def exponential(x):
    """e to the x, by halving into the range where the series converges fast."""
    halvings = 0
    while abs(x) > 0.5:
        x /= 2.0
        halvings += 1
    term, total = 1.0, 1.0
    for n in range(1, 16):
        term = term * x / n
        total += term
    for _ in range(halvings):
        total *= total
    return total


class Noise:
    """xorshift32, as floats in [-1, 1)."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        s = self.state
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.state = s
        return s / 2147483648.0 - 1.0


def note_hz(semitones_from_a440):
    return 440.0 * exponential(semitones_from_a440 * 0.057762265046662105)  # ln 2 / 12


def mix(rate, seconds):
    frames = int(rate * seconds)
    beat = int(rate * 0.5)  # 120 beats a minute
    left = [0.0] * frames
    right = [0.0] * frames
    noise = Noise(0x2545F491)

    # Kick on every beat: a sine falling from 110 to 45 Hz.
    kick_decay = exponential(-9.0 / rate)
    sweep_decay = exponential(-30.0 / rate)
    for start in range(0, frames, beat):
        amp, sweep, phase = 0.8, 1.0, 0.0
        for i in range(start, min(frames, start + beat)):
            phase += (45.0 + 65.0 * sweep) / rate
            v = amp * sine_cycles(phase)
            left[i] += v
            right[i] += v
            amp *= kick_decay
            sweep *= sweep_decay

    # Snare on beats 2 and 4: noise and a 185 Hz body, a little left of centre.
    snare_decay = exponential(-18.0 / rate)
    for start in range(beat, frames, 2 * beat):
        amp, phase, low = 0.45, 0.0, 0.0
        for i in range(start, min(frames, start + beat)):
            phase += 185.0 / rate
            low += 0.35 * (noise.next() - low)
            v = amp * (0.6 * low + 0.5 * sine_cycles(phase))
            left[i] += 1.1 * v
            right[i] += 0.8 * v
            amp *= snare_decay

    # Closed hi-hat on every eighth: high-passed noise, right of centre.
    hat_decay = exponential(-60.0 / rate)
    for start in range(0, frames, beat // 2):
        amp, previous = 0.25, 0.0
        for i in range(start, min(frames, start + beat // 2)):
            n = noise.next()
            v = amp * (n - previous)
            previous = n
            left[i] += 0.55 * v
            right[i] += 1.0 * v
            amp *= hat_decay

    # Bass: a low-passed sawtooth in the centre, one note a beat (A1 C2 G1 E1 ...).
    bass_notes = [-36, -33, -38, -41]
    low1 = low2 = 0.0
    for index, start in enumerate(range(0, frames, beat)):
        hz = note_hz(bass_notes[index % len(bass_notes)])
        phase = 0.0
        for i in range(start, min(frames, start + beat)):
            phase += hz / rate
            saw = 2.0 * (phase - int(phase)) - 1.0
            low1 += 0.08 * (saw - low1)
            low2 += 0.08 * (low1 - low2)
            envelope = 1.0 if i - start < beat - 200 else (beat - (i - start)) / 200.0
            left[i] += 0.5 * low2 * envelope
            right[i] += 0.5 * low2 * envelope

    # Pad: an A minor chord of sawtooths, each voice detuned differently on either side.
    chord = [-12, -9, -5, 0]
    detune = [1.0031, 0.9972, 1.0018, 0.9987]
    phases = [[0.0, 0.25] for _ in chord]
    pad_low = [0.0, 0.0]
    for i in range(frames):
        swell = min(1.0, i / (rate * 1.5))
        sums = [0.0, 0.0]
        for voice, semitones in enumerate(chord):
            hz = note_hz(semitones)
            for side in (0, 1):
                factor = detune[voice] if side == 0 else 2.0 - detune[voice]
                phases[voice][side] += hz * factor / rate
                p = phases[voice][side]
                sums[side] += 2.0 * (p - int(p)) - 1.0
        for side in (0, 1):
            pad_low[side] += 0.05 * (sums[side] - pad_low[side])
        left[i] += 0.07 * swell * pad_low[0]
        right[i] += 0.07 * swell * pad_low[1]

    # An echo across the sides: left into right after 3/16 of a second, right into left after 1/4.
    delay_lr, delay_rl = int(rate * 0.1875), int(rate * 0.25)
    for i in range(frames - 1, -1, -1):
        if i >= delay_lr:
            right[i] += 0.3 * left[i - delay_lr]
        if i >= delay_rl:
            left[i] += 0.3 * right[i - delay_rl]

    scale = 0.55
    for i in range(frames):
        left[i] = scale * left[i] + 0.01
        right[i] = scale * right[i]
    return left, right


def variant(name, left, right, rate):
    if name == "mix":
        return [left, right]
    if name == "mono":
        return [left]
    if name == "inverted":
        return [left, [-v for v in right]]
    if name == "clipped":
        return [[max(-1.0, min(1.0, 2.6 * v)) for v in channel] for channel in (left, right)]
    if name == "lopsided":
        quiet = int(rate * 0.75)
        return [[0.0] * quiet + left[quiet:], [0.0] * quiet + [0.2 * v for v in right[quiet:]]]
    raise SystemExit("material.py: unknown variant " + name)


def integer_sample(value, bits):
    full = (1 << (bits - 1)) - 1
    return max(-full - 1, min(full, round(value * full)))


def frames_bytes(channels, bits, big_endian):
    out = bytearray()
    order = "big" if big_endian else "little"
    for frame in zip(*channels):
        for value in frame:
            if bits == 32:
                out += struct.pack(">f" if big_endian else "<f", value)
            else:
                out += integer_sample(value, bits).to_bytes(bits // 8, order, signed=True)
    return bytes(out)


def extended_80(value):
    """An IEEE 754 80-bit extended number, as AIFF keeps its sample rate (whole numbers only)."""
    exponent = value.bit_length() - 1
    mantissa = value << (63 - exponent)
    return struct.pack(">HQ", 16383 + exponent, mantissa)


def write_wav(path, channels, rate, bits):
    data = frames_bytes(channels, bits, False)
    fmt = struct.pack("<HHIIHH", 3 if bits == 32 else 1, len(channels), rate,
                      rate * len(channels) * bits // 8, len(channels) * bits // 8, bits)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def write_aiff(path, channels, rate, bits):
    data = frames_bytes(channels, bits, True)
    comm = struct.pack(">hIh", len(channels), len(channels[0]), bits) + extended_80(rate)
    ssnd = struct.pack(">II", 0, 0) + data
    with open(path, "wb") as f:
        f.write(b"FORM" + struct.pack(">I", 4 + 8 + len(comm) + 8 + len(ssnd)) + b"AIFF")
        f.write(b"COMM" + struct.pack(">I", len(comm)) + comm)
        f.write(b"SSND" + struct.pack(">I", len(ssnd)) + ssnd)


def main(arguments):
    if len(arguments) < 3:
        raise SystemExit(__doc__)
    rate, seconds = int(arguments[0]), float(arguments[1])
    left, right = mix(rate, seconds)
    for target in arguments[2:]:
        path, bits, name = (target.split(":") + ["mix"])[:3]
        channels = variant(name, left, right, rate)
        if path.endswith(".wav") and bits in ("16", "24", "32"):
            write_wav(path, channels, rate, int(bits))
        elif path.endswith(".aif") and bits in ("16", "24"):
            write_aiff(path, channels, rate, int(bits))
        else:
            raise SystemExit("material.py: " + target + ": WAV at 16, 24 or 32 bits, or AIFF at 16 or 24")


if __name__ == "__main__":
    main(sys.argv[1:])
