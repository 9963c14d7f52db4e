#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""The magnitude of the minimum-phase kernels quenzel_minimum_phase_grid wrote,
against the linear-phase kernel's, beside scipy.signal.minimum_phase of the
kernel convolved with itself at scipy's default FFT length: the largest
||M| - |H|| over max |H| on a grid of 256 points per 1/len of the band.
Usage: bench/minimum_phase_grid.py TAPS_FILE"""
import sys

import numpy as np
import scipy.signal


def kernels(path):
    data = open(path, "rb").read()
    at = 0
    while at < len(data):
        n = int(np.frombuffer(data, np.int32, 1, at)[0])
        h = np.frombuffer(data, np.float32, n, at + 4)
        m = np.frombuffer(data, np.float32, n, at + 4 + 4 * n)
        at += 4 + 8 * n
        yield h, m


def magnitude_gap(h, m):
    size = 1 << int(np.ceil(np.log2(256 * h.size)))
    H, M = (np.abs(np.fft.rfft(k.astype(np.float64), size)) for k in (h, m))
    return np.max(np.abs(H - M)) / np.max(H)


def main():
    ours, theirs = [], []
    for h, m in kernels(sys.argv[1]):
        square = np.convolve(h.astype(np.float64), h.astype(np.float64))
        ours.append(magnitude_gap(h, m))
        theirs.append(magnitude_gap(h, scipy.signal.minimum_phase(square, method="homomorphic")))
    ours, theirs = np.array(ours), np.array(theirs)
    for name, gaps in (("quenzel", ours), ("scipy", theirs)):
        print(f"{name}: {gaps.size} sets, largest gap {gaps.max():.2e} of the peak, "
              f"{(gaps > 1e-4).sum()} above 1e-4")
    return 0 if ours.max() <= 1e-4 else 1


if __name__ == "__main__":
    sys.exit(main())
