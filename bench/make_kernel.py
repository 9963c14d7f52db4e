# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""A room-like kernel for the benchmarks against other tools: noise under an
exponential decay, written as a mono float WAV that every tool reads.

Usage: make_kernel.py OUT.wav TAPS RATE
"""
import sys

import numpy as np
import soundfile as sf

path, taps, rate = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = np.random.default_rng(7)
h = rng.uniform(-1.0, 1.0, taps) * np.exp(-4.0 * np.arange(taps) / taps) * 0.05
sf.write(path, h.astype(np.float32), rate, subtype="FLOAT")
