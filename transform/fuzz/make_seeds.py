#!/usr/bin/env python3
"""Writes the seed corpus of the library's fuzz target (corpus/): for each of
the eleven routines a power-of-two count, a count that is not one, 0, a
negative count, a failing allocation, and a single element of raw bit
patterns.  The order of the fields follows LLVMFuzzerTestOneInput in
fuzz_library.cpp."""
import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fdp_encode import Input  # noqa: E402

ROUTINES = ["fht", "dht", "norm_data", "spectr", "argument", "spectr_har",
            "argument_har", "furie", "furie_har", "har", "furie_inv"]
# count_for: mode 0 negative, 1 up to 40, 2 up to the routine's most, 3 a power of two
MODES = {"raw": 0, "fraction": 1, "small": 2}


def case(routine, count_mode, count, fail_at, mode, values):
    i = Input().int_range(0, len(ROUTINES) - 1, routine)
    i.int_range(0, 3, count_mode)
    if count_mode == 0:
        i.int_range(-(1 << 31), -1, count)
    elif count_mode == 1:
        i.int_range(0, 40, count)
    elif count_mode == 3:
        i.int_range(0, 8 if ROUTINES[routine] == "dht" else 12, count)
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
            "raw": case(r, 1, 6, 0, "raw", raw),
        }
        for kind, data in seeds.items():
            with open(os.path.join(out, f"{name}-{kind}"), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
