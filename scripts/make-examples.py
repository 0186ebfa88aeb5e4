#!/usr/bin/env python3
"""Writes the example data files in examples/: a sample count, then the
samples one per line, each as "%.9g" (enough digits to give back the same
32-bit float).  The noise comes from a fixed-seed generator of its own, so the
files come out the same on every run.  examples/sine.dat is made elsewhere."""
import math
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples")


def f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]


def write(name, values):
    with open(os.path.join(HERE, name), "w", newline="\n") as out:
        out.write("%d\n" % len(values))
        for v in values:
            out.write("%.9g\n" % f32(v))


def sum_of_sines(n):
    # Three tones a power of two apart in level, at bins 5, 40 and 120.
    return [math.sin(2 * math.pi * 5 * i / n) + 0.5 * math.sin(2 * math.pi * 40 * i / n)
            + 0.25 * math.sin(2 * math.pi * 120 * i / n) for i in range(n)]


def square(n, period):
    return [1.0 if (i % period) < period // 2 else -1.0 for i in range(n)]


def chirp(n, f0, f1):
    # Frequency rising linearly from f0 to f1 cycles per n samples.
    return [math.sin(2 * math.pi * (f0 * i + (f1 - f0) * i * i / (2.0 * n)) / n) for i in range(n)]


def bursts(n):
    # Three bursts of a tone one after the other, at 9000, 2000 and 300
    # cycles per n samples and ever softer, over a little noise: a file long
    # enough to want zooming out, whose spectrum has three peaks.
    hiss = noise(n, 424242)
    parts = [(0, 0.3, 9000, 1.0), (0.34, 0.64, 2000, 0.6), (0.68, 1.0, 300, 0.35)]
    out = []
    for i in range(n):
        v = 0.05 * hiss[i]
        for start, end, cycles, level in parts:
            if start * n <= i < end * n:
                v += level * math.sin(2 * math.pi * cycles * i / n)
        out.append(v)
    return out


def impulse(n, at):
    return [1.0 if i == at else 0.0 for i in range(n)]


def noise(n, seed):
    # Uniform in [-1, 1) from a 64-bit linear congruential generator.
    state, out = seed, []
    for _ in range(n):
        state = (state * 6364136223846793005 + 1442695040888963407) % 2**64
        out.append((state >> 11) / 2.0**52 - 1.0)
    return out


if __name__ == "__main__":
    write("sines.dat", sum_of_sines(1024))
    write("square.dat", square(512, 64))
    write("square-600.dat", square(600, 50))
    write("chirp.dat", chirp(4096, 4, 400))
    write("impulse.dat", impulse(256, 0))
    write("noise.dat", noise(1024, 12345))
    write("noise-1000.dat", noise(1000, 54321))
    write("bursts.dat", bursts(65536))
