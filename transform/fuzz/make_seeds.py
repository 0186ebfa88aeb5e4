#!/usr/bin/env python3
"""Writes the seed corpus of the library's fuzz target (corpus/): for each of
the eleven routines a power-of-two count, a count that is not one, 0, a
negative count, a failing allocation, a single element of raw bit
patterns, the second allocation failing at a power of two; and for fht two
large counts (a large power of two, a large prime), for dht one above its
usual range.  The order of the fields follows LLVMFuzzerTestOneInput in
fuzz_library.cpp."""
import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fdp_encode import Input  # noqa: E402

ROUTINES = ["fht", "dht", "norm_data", "spectr", "argument", "spectr_har",
            "argument_har", "furie", "furie_har", "har", "furie_inv"]
# count_for: first whether the count is large (the last of LARGE_SHARE
# choices), then mode 0 negative, 1 up to 40, 2 up to the routine's most, 3
# a power of two; or, for a large count (count_mode 4 here), for dht one in
# 257 .. 1024, otherwise 0 a power of two 2^13 .. 2^17, 1 any count 4097 ..
# 2^15, 2 a prime of LARGE_PRIMES, by index.
MODES = {"raw": 0, "fraction": 1, "small": 2}
LARGE_SHARE = 64
LARGE_BITS = 17


def case(routine, count_mode, count, fail_at, mode, values, large_mode=0):
    i = Input().int_range(0, len(ROUTINES) - 1, routine)
    i.int_range(0, LARGE_SHARE - 1, LARGE_SHARE - 1 if count_mode == 4 else 0)
    if count_mode != 4:
        i.int_range(0, 3, count_mode)
    if count_mode == 0:
        i.int_range(-(1 << 31), -1, count)
    elif count_mode == 1:
        i.int_range(0, 40, count)
    elif count_mode == 3:
        i.int_range(0, 8 if ROUTINES[routine] == "dht" else 12, count)
    elif count_mode == 4 and ROUTINES[routine] == "dht":
        i.int_range(257, 1024, count)
    elif count_mode == 4:
        i.int_range(0, 2, large_mode)
        if large_mode == 0:
            i.int_range(13, LARGE_BITS, count)
        elif large_mode == 1:
            i.int_range(4097, 1 << 15, count)
        else:
            i.int_range(0, 2, count)
    i.int_range(0, 4, fail_at)
    i.int_range(0, 2, MODES[mode])
    for v in values:
        if mode == "raw":
            i.integral(32, False, struct.unpack("<I", struct.pack("<f", v))[0])
        elif mode == "fraction":
            i.integral(16, True, int(v * 256))
        else:
            i.int_range(-4, 4, int(v))
    return i.data()

# Seed files of the amplitude routines are named for what they compute.
SEED_LABELS = {"spectr": "amplitude", "spectr_har": "amplitude_har"}


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    os.makedirs(out, exist_ok=True)
    small = [1, 2, 3, 4, 0, -1, -4, 2] * 3
    fractions = [0.5, -1.25, 3.0, 0.0, 7.5, -0.75, 2.0] * 3
    raw = [float("nan"), float("inf"), -0.0, 1e-45, 3e38, -1e30] * 3
    for r, routine in enumerate(ROUTINES):
        name = SEED_LABELS.get(routine, routine)
        seeds = {
            "pow2": case(r, 3, 3, 0, "small", small),        # N = 8
            "seven": case(r, 1, 7, 0, "fraction", fractions),
            "zero": case(r, 1, 0, 0, "small", []),
            "negative": case(r, 0, -5, 0, "small", []),
            "fail": case(r, 1, 12, 1, "fraction", fractions[:12] * 3),
            # N = 16, the second allocation failing: fht's second table, or
            # for the routines on a scratch copy the first table inside fht.
            "fail-second": case(r, 3, 4, 2, "fraction", fractions[:16] * 3),
            "raw": case(r, 1, 6, 0, "raw", raw),
        }
        # Large counts cost the most per run; the other routines reach the
        # same paths of fht, so only fht and dht have seeds of them.
        if routine == "dht":
            seeds["large"] = case(r, 4, 300, 0, "fraction", fractions)
        elif routine == "fht":
            seeds["large-pow2"] = case(r, 4, 15, 0, "fraction", fractions, 0)  # 2^15
            seeds["large-prime"] = case(r, 4, 1, 0, "small", small, 2)  # 16411
        for kind, data in seeds.items():
            with open(os.path.join(out, f"{name}-{kind}"), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
