#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

The seeds are the cases worth starting from: the boundary of every check,
NaN and the infinities in every float field, the history bound, and blocks
from empty to past twice 65664 samples (the seed names say "scratch" for that size). Run it again after changing it;
the files are committed.
"""
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
NAN = float("nan")
INF = float("inf")
SCRATCH_BYTES = 4 * 65664


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def record(channels=1, ftype=0, window=3, fs=44100.0, fc1=3000.0, fc2=0.0, gain=1.0, df=2000.0):
    return struct.pack("<iiifffff", channels, ftype, window, fs, fc1, fc2, gain, df)


def below(x):
    """The float just below x."""
    bits = struct.unpack("<I", struct.pack("<f", x))[0]
    return struct.unpack("<f", struct.pack("<I", bits - 1))[0]


def above(x):
    bits = struct.unpack("<I", struct.pack("<f", x))[0]
    return struct.unpack("<f", struct.pack("<I", bits + 1))[0]


BAND = dict(channels=2, ftype=2, window=0, fs=48000.0, fc1=1000.0, fc2=5000.0, gain=1.0, df=500.0)


def band(**changes):
    fields = dict(BAND)
    fields.update(changes)
    return record(**fields)


def parameter_seeds():
    s = {}
    s["load_defaults"] = record()
    s["fc1_half"] = record(fc1=22050.0)
    s["fc1_above_half"] = record(fc1=above(22050.0))
    s["fc1_negative_zero"] = record(fc1=-0.0)
    s["fc1_smallest"] = record(fc1=f32(1.4e-45))
    s["df_20"] = record(df=20.0)
    s["df_below_20"] = record(df=below(20.0))
    s["df_half"] = record(df=22050.0)
    s["fc2_half"] = band(fc2=24000.0)
    s["bandstop_fc1_eq_fc2"] = band(ftype=3, fc1=4000.0, fc2=4000.0)
    s["bandpass_fc1_eq_fc2"] = band(fc1=4000.0, fc2=4000.0)
    s["bandpass_fc1_above_fc2"] = band(fc1=5000.0, fc2=1000.0)
    s["type4_fc2_zero"] = band(ftype=4, fc2=0.0)
    s["type4_fc2_valid"] = band(ftype=4)
    s["type_minus1"] = band(ftype=-1)
    s["window_minus1"] = band(window=-1)
    s["window_5"] = band(window=5)
    s["fs_zero"] = record(fs=0.0)
    s["gain_zero"] = record(gain=0.0)
    s["gain_huge"] = band(ftype=3, gain=3.4e38)
    s["channels_zero"] = record(channels=0)
    s["channels_zero_fc1_zero"] = record(channels=0, fc1=0.0)
    s["channels_max"] = record(channels=2**31 - 1)
    for window in range(5):
        s[f"window_{window}_highpass"] = band(ftype=1, window=window, fc1=12000.0)
    # Kaiser at 44.1 kHz with dF 20: 22051 taps, two channels fit, three do not.
    s["history_bound_fits"] = record(channels=2, window=4, df=20.0)
    s["history_bound_exceeded"] = record(channels=3, window=4, df=20.0)
    s["history_bound_mono_exceeded"] = record(window=4, fs=192000.0, df=20.0)
    s["taps_overflow_int32"] = record(window=4, fs=3.4e38, fc1=1000.0, df=20.0)
    s["widest_transition_five_taps"] = record(window=3, fs=44100.0, fc1=1000.0, df=22050.0)
    for name, value in (("nan", NAN), ("inf", INF), ("minus_inf", -INF)):
        for field in ("fs", "fc1", "fc2", "gain", "df"):
            s[f"{field}_{name}"] = band(**{field: value})
    s["nan_payload"] = band()[:12] + struct.pack("<I", 0x7FC12345) + band()[16:]
    # Sequences: a refusal between two accepted sets, and the reverse.
    s["accept_refuse_accept"] = band() + band(gain=0.0) + record()
    s["refuse_accept_refuse"] = record(fc1=0.0) + band(ftype=3) + band(window=9)
    return s


def u16(v):
    return struct.pack("<H", v)


def u32(v):
    return struct.pack("<I", v)


def compact(channels=0, ftype=0, window=0, rate=2, fc1=40, fc2=120, df=30, gain=0):
    """Opcode 0: a designed record (see DecodeCompact in session_fuzzer.cpp)."""
    return bytes([0, channels, ftype + 4 * window, rate, fc1, fc2, df, gain])


def raw(rec):
    return bytes([2]) + rec


LENGTH_CLASS = {"tiny": 0, "short": 2, "medium": 4, "scratch": 6, "two_scratch": 7}


def block(length_class, count, align=0, mode=2, seed=1, null=False, data=b""):
    """Opcode 3: a block; length_class names the length range (see FilterBlock)."""
    shape = LENGTH_CLASS[length_class] | (align << 3) | (mode << 5)
    if null:
        shape = 0x87
    return bytes([3, shape]) + u16(count) + u32(seed) + data


def get():
    return bytes([6])


def send():
    return bytes([7])


def session_seeds():
    s = {}
    for path, name in enumerate(("dispatched", "reference", "sse2", "avx2")):
        s[f"default_filter_{name}"] = bytes([path]) + block("medium", 4096) + block("medium", 4096) + get()
        s[f"stereo_bandpass_{name}"] = (bytes([path]) + compact(channels=1, ftype=2, window=4)
                                        + block("medium", 2048, align=1) + block("medium", 1030, align=3)
                                        + block("medium", 7) + block("medium", 4000))
        s[f"impulse_highpass_{name}"] = (bytes([path]) + compact(ftype=1, window=2)
                                         + block("medium", 512, mode=3, seed=5))
    # Channel counts 1, 2, 4 and 8 with long kernels take the skewed vector form.
    for channels, df in ((0, 130), (1, 70), (3, 40), (7, 20)):
        s[f"skewed_{channels + 1}_channels"] = (bytes([3]) + compact(channels=channels, window=0, df=df)
                                               + block("medium", 4 * 300) + block("short", 4 * 33)
                                               + block("medium", 4 * 2000 + 4, mode=0)
                                               + block("tiny", 4 * 9)
                                               + bytes(range(256)) * 4)
    s["tiny_blocks"] = bytes([0]) + b"".join(block("tiny", n, align=n % 4) for n in range(0, 20))
    s["ragged_frames"] = bytes([0]) + compact(channels=2) + block("medium", 4 * 37 + 1) + block("medium", 4 * 11 + 3)
    s["around_scratch"] = bytes([0]) + block("scratch", 2048) + block("scratch", 2047) + block("scratch", 2049) + block("scratch", 0)
    s["past_two_scratch"] = bytes([0]) + block("two_scratch", 2048) + block("two_scratch", 4095)
    # Taps × Channels close to the whole history, and blocks shorter than it:
    # the history shifts, also inside the second piece of a long block.
    s["wide_history_short_blocks"] = (bytes([1]) + compact(channels=255, window=3, df=14)
                                      + block("medium", 400) + block("tiny", 40) + block("medium", 9000) + block("scratch", 2048))
    s["history_255_channels"] = (bytes([0]) + compact(channels=254, window=0, df=37)
                                  + block("scratch", 2100) + block("medium", 65535))
    s["raw_samples"] = (bytes([0]) + compact(channels=2, ftype=3) + block("medium", 64, mode=0)
                        + struct.pack("<16f", NAN, INF, -INF, 0.0, -0.0, 1e-45, -1e-40, 3.4e38,
                                      -3.4e38, 1.0, -1.0, 0.5, 1e-38, 2.0, 7.0, -3.0))
    s["bypass_then_resume"] = (bytes([0]) + block("medium", 400) + raw(record(fc1=0.0)) + block("medium", 400)
                               + get() + send() + raw(record()) + block("medium", 400) + get())
    s["null_address"] = bytes([0]) + block("medium", 64, null=True) + block("medium", 64) + send()
    s["raw_history_bound"] = bytes([0]) + raw(record(channels=3, window=4, df=20.0)) + block("medium", 100) + get()
    s["bandstop_pure_gain"] = (bytes([2]) + raw(band(ftype=3, fc1=4000.0, fc2=4000.0, gain=0.5))
                               + block("medium", 1000, mode=1) + b"\x10\x80\x7f\x01" * 16)
    return s


def engine_seeds():
    """Engine operations: op % 6 picks the operation, op // 6 % 4 the slot."""
    def op(kind, slot=0):
        return bytes([kind + 6 * slot])

    def new_set(slot=0, **fields):
        return op(0, slot) + compact(**fields)[1:]

    def new_taps(n, c, slot=0):
        return op(1, slot) + bytes([n - 1, c - 1])

    def process(frames, slot=0, in_place=False, mode=0):
        return op(2, slot) + struct.pack("<H", frames) + bytes([(mode << 1) | int(in_place)])

    s = {}
    for path, name in enumerate(("dispatched", "reference", "sse2", "avx2")):
        s[f"four_slots_{name}"] = (bytes([path]) + new_set(0) + new_set(1, channels=1, ftype=2, window=4)
                                   + new_taps(7, 3, slot=2) + new_taps(64, 8, slot=3)
                                   + process(500, 0) + process(300, 1, in_place=True) + process(1000, 2, mode=1)
                                   + process(33, 3, in_place=True, mode=4) + process(4000, 0, in_place=True)
                                   + process(1, 1) + process(0, 2) + process(2000, 3, mode=2))
    s["reset_prime_free"] = (bytes([0]) + new_set(0, channels=2, ftype=3) + process(700, 0)
                             + op(3, 0) + process(700, 0) + op(4, 0) + struct.pack("<H", 300)
                             + process(50, 0, in_place=True) + op(5, 0) + process(10, 0) + new_taps(1, 1)
                             + process(100, 0))
    s["rejected_then_valid"] = (bytes([0]) + new_set(0, fc1=0) + process(64, 0) + new_set(0) + process(64, 0))
    return s


def write(target, seeds):
    directory = os.path.join(HERE, "corpus", target)
    os.makedirs(directory, exist_ok=True)
    for old in os.listdir(directory):
        os.remove(os.path.join(directory, old))
    for name, data in seeds.items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(data)
    print(f"{target}: {len(seeds)} seeds", file=sys.stderr)


if __name__ == "__main__":
    write("parameters", parameter_seeds())
    write("session", session_seeds())
    write("engine", engine_seeds())
