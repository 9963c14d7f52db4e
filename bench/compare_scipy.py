#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""The scipy side of bench/compare_tools.sh: one file through one filter.

Usage: compare_scipy.py oaconvolve|lfilter TAPS IN.wav OUT.wav

The kernel is the tool comparison's: for 45 taps the rectangular-window
lowpass at 3 kHz, otherwise a Kaiser (beta 6.76) lowpass at 3 kHz, both as
scipy.signal.firwin designs them. The samples are filtered as float32 (the
file's own samples, 16-bit ones scaled to [-1, 1)) and written in the input's
format, 16-bit with clipping. Run with Debian's /usr/bin/python3.
"""
import sys

import numpy as np
from scipy.io import wavfile
from scipy.signal import firwin, lfilter, oaconvolve


def main():
    method, taps, source, target = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    rate, data = wavfile.read(source)
    window = "boxcar" if taps == 45 else ("kaiser", 6.76)
    h = firwin(taps, 3000.0, window=window, fs=rate).astype(np.float32)
    x = data.astype(np.float32)
    if data.dtype == np.int16:
        x /= 32768.0
    if method == "lfilter":
        y = lfilter(h, [1.0], x, axis=0).astype(np.float32)
    else:
        y = oaconvolve(x, h[:, None], axes=0)[: len(x)].astype(np.float32)
    if data.dtype == np.int16:
        y = np.clip(np.round(y * 32768.0), -32768, 32767).astype(np.int16)
    wavfile.write(target, rate, y)


if __name__ == "__main__":
    main()
