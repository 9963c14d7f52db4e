# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""Quenzel's bit-exact FIR filters for numpy.

The library's own single-precision designers and filtering loop, compiled
into this package: :func:`design` returns the very taps the C library
installs, :class:`Filter` streams float32 frames with the same output bits
however the signal is cut into chunks, and :func:`lfilter` is the FIR case of
``scipy.signal.lfilter`` computed by the library. ``quenzel.dask`` filters
dask arrays (import it explicitly; it needs dask).

Examples
--------
>>> import numpy as np, quenzel
>>> quenzel.design().size
45
>>> f = quenzel.Filter("lowpass", fc1=1000, df=500, fs=48000, window="hamming")
>>> y = f.process(np.random.default_rng(0).standard_normal(4800).astype(np.float32))
"""

from ._errors import RejectedError, Status
from ._filter import Filter, design, fft_available
from ._lfilter import lfilter
from ._quenzel import (
    DEFAULTS,
    HISTORY_CAPACITY,
    KAISER_BETA,
    MAX_KAISER_BETA,
    MAX_MINIMUM_PHASE_TAPS,
    MAX_TAPS_TIMES_CHANNELS,
    MIN_DF,
    TYPE_NAMES,
    WINDOW_NAMES,
    __version__,
)

__all__ = [
    "Filter", "RejectedError", "Status", "design", "lfilter", "fft_available",
    "MAX_TAPS_TIMES_CHANNELS", "HISTORY_CAPACITY", "KAISER_BETA", "MAX_KAISER_BETA", "MAX_MINIMUM_PHASE_TAPS", "MIN_DF",
    "TYPE_NAMES", "WINDOW_NAMES", "DEFAULTS", "__version__",
]
