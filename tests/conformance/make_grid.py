#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""The grid of design requests every platform designs (grid_dump.cpp,
grid_dump.mjs), one per line, from a fixed seed:

    channels type window fs fc1 fc2 gain df given taps beta atten phase

the floats as the hex bits of their float32 (atten of its double), `given`
the request's QUENZEL_GIVEN_* bits. Every type and window at rates from
8 kHz to 192 kHz, and the edges: Fc1 = Fs/2, dF = 20, bands one float step
wide, explicit Kaiser designs with beta 0 to 80, attenuations, minimum
phase, channel counts at the history's bound.

    make_grid.py --windows NAME,... --types NAME,...

The names are the library's, in code order (`quenzel_grid_dump --names`),
so a window or type the library gains is in the grid without an edit here;
quenzel_grid_dump fails on a grid that leaves one out."""

import argparse
import random
import struct
import sys

RATES = [8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0]
GIVEN_WINDOW, GIVEN_TAPS, GIVEN_BETA, GIVEN_ATTEN = 1, 2, 4, 8
# Kernels up to about this many taps keep the dumps and wine's run short.
LONGEST = 8000


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def bits(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def next_float(x):
    return struct.unpack("<f", struct.pack("<I", bits(x) + 1))[0]


def line(channels, type, window, fs, fc1, fc2, gain, df, given=0, taps=0, beta=0.0, atten=0.0, phase=0):
    floats = " ".join(f"{bits(f32(v)):08x}" for v in (fs, fc1, fc2, gain, df))
    return (f"{channels} {type} {window} {floats} {given} {taps} {bits(f32(beta)):08x} "
            f"{struct.unpack('<Q', struct.pack('<d', atten))[0]:016x} {phase}")


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--windows", required=True, type=lambda names: names.split(","))
    arguments.add_argument("--types", required=True, type=lambda names: names.split(","))
    names = arguments.parse_args()
    TYPES = range(len(names.types))
    WINDOWS = range(len(names.windows))
    KAISER = names.windows.index("kaiser")
    FIXED_WINDOWS = [w for w in WINDOWS if w != KAISER]
    BAND_TYPES = [t for t, name in enumerate(names.types) if name in ("bandpass", "bandstop")]
    rng = random.Random(20261230)
    sets = []
    log_uniform = lambda lo, hi: lo * (hi / lo) ** rng.random()
    for fs in RATES:
        half = fs / 2
        # dF wide enough that even a factor-10 window stays within LONGEST.
        narrowest = max(20.0, 10.0 * fs / LONGEST)
        for type in TYPES:
            for window in WINDOWS:
                for _ in range(6):
                    fc1, fc2 = sorted(log_uniform(10.0, half) for _ in range(2))
                    if rng.random() < 0.1:
                        fc1, fc2 = fc2, fc1  # refused by the band types
                    sets.append(line(rng.randint(1, 8), type, window, fs, fc1, fc2, log_uniform(0.05, 8.0),
                                     log_uniform(narrowest, half)))
            # Fc1 at Fs/2, and dF = 20 (long kernels, or refused beyond the history).
            sets.append(line(1, type, rng.choice(WINDOWS), fs, half, half, 1.0, log_uniform(narrowest, half)))
            if fs <= 48000.0:
                sets.append(line(rng.choice([1, 2, 3]), type, rng.choice(WINDOWS), fs, fs / 8, fs / 4, 1.0, 20.0))
        # Bands one float step wide.
        for window in WINDOWS:
            for type in BAND_TYPES:
                for _ in range(5):
                    fc1 = f32(log_uniform(20.0, half * 0.9))
                    sets.append(line(rng.randint(1, 2), type, window, fs, fc1, next_float(fc1), 1.0,
                                     log_uniform(narrowest, half)))
    # Explicit Kaiser designs, beta 0 to 80 (both ends exactly), given counts.
    for i in range(400):
        fs = rng.choice(RATES)
        fc1, fc2 = sorted(log_uniform(10.0, fs / 2) for _ in range(2))
        beta = 0.0 if i % 50 == 0 else 80.0 if i % 50 == 1 else rng.uniform(0.0, 80.0)
        given = GIVEN_TAPS | GIVEN_BETA | (GIVEN_WINDOW if i % 2 else 0)
        sets.append(line(rng.randint(1, 4), rng.choice(TYPES), KAISER, fs, fc1, fc2, 1.0, 1000.0, given,
                         2 * rng.randint(0, 2000) + 1, beta))
    # Beta alone, attenuations (with and without a count), other windows' counts.
    for i in range(150):
        fs = rng.choice(RATES)
        fc1, fc2 = sorted(log_uniform(10.0, fs / 2) for _ in range(2))
        df = log_uniform(10.0 * fs / LONGEST, fs / 2)
        kind = i % 3
        if kind == 0:
            sets.append(line(rng.randint(1, 3), rng.choice(TYPES), 0, fs, fc1, fc2, 1.0, df, GIVEN_BETA, 0,
                             rng.uniform(0.0, 80.0)))
        elif kind == 1:
            given = GIVEN_ATTEN | (GIVEN_TAPS if i % 2 else 0)
            sets.append(line(rng.randint(1, 3), rng.choice(TYPES), 0, fs, fc1, fc2, 1.0, df, given,
                             2 * rng.randint(0, 500) + 1, 0.0, round(rng.uniform(8.0, 120.0), 2)))
        else:
            sets.append(line(1, rng.choice(TYPES), rng.choice(FIXED_WINDOWS), fs, fc1, fc2, 1.0, df,
                             GIVEN_TAPS | GIVEN_WINDOW, 2 * rng.randint(0, 1000) + 1))
    # Minimum phase, by the host rule and explicitly.
    for i in range(150):
        fs = rng.choice(RATES)
        fc1, fc2 = sorted(log_uniform(10.0, fs / 2) for _ in range(2))
        if i % 2:
            sets.append(line(1, rng.choice(TYPES), rng.choice(WINDOWS), fs, fc1, fc2, 1.0,
                             log_uniform(10.0 * fs / 2000, fs / 2), 0, 0, 0.0, 0.0, 1))
        else:
            sets.append(line(2, rng.choice(TYPES), KAISER, fs, fc1, fc2, 1.0, 1000.0, GIVEN_TAPS | GIVEN_BETA,
                             2 * rng.randint(0, 1000) + 1, rng.uniform(0.0, 80.0), 0.0, 1))
    # Channel counts at the host rule's bound: 65536 // taps channels, and one more.
    for fs in RATES:
        taps = 2 * int(3.3 * fs / 1000.0 / 2) + 1  # Hamming at dF 1000, about
        for channels in (65536 // taps - 1, 65536 // taps, 65536 // taps + 1):
            sets.append(line(channels, 0, 0, fs, fs / 10, 0.0, 1.0, 1000.0))
    sys.stdout.write(f"sets {len(sets)}\n" + "\n".join(sets) + "\n")


main()
