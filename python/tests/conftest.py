# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""The C libraries as a host would use them, through ctypes: the references
the package is checked against.

CTest names the libraries it built in QUENZEL_HOST_LIBRARY and
QUENZEL_ENGINE_LIBRARY; run by hand, the suite looks in build/release.
"""

import ctypes
import os
from pathlib import Path

import numpy as np
import pytest

REPO = Path(__file__).resolve().parents[2]

TYPES = ["lowpass", "highpass", "bandpass", "bandstop"]
WINDOWS = ["hamming", "hann", "blackman", "rectangular", "kaiser"]


class FilterParameters(ctypes.Structure):
    _fields_ = [
        ("Channels", ctypes.c_int32),
        ("FilterType", ctypes.c_int32),
        ("WindowType", ctypes.c_int32),
        ("Fs", ctypes.c_float),
        ("Fc1", ctypes.c_float),
        ("Fc2", ctypes.c_float),
        ("Gain", ctypes.c_float),
        ("dF", ctypes.c_float),
    ]


def _float32(value):
    with np.errstate(over="ignore"):
        return float(np.float32(value))


def _int32(value):
    return int(np.clip(value, -(2**31), 2**31 - 1))


def record(type="lowpass", fc1=3000.0, fc2=0.0, df=2000.0, fs=44100.0, window="rectangular",
           gain=1.0, channels=1):
    """The record the keywords of quenzel.design stand for."""
    t = TYPES.index(type) if isinstance(type, str) else _int32(type)
    w = WINDOWS.index(window) if isinstance(window, str) else _int32(window)
    return FilterParameters(_int32(channels), t, w, _float32(fs), _float32(fc1), _float32(fc2),
                            _float32(gain), _float32(df))


def _library(variable, default_name):
    named = os.environ.get(variable)
    if named:
        if not Path(named).is_file():
            pytest.fail(f"{variable}={named} does not exist")
        return named
    default = REPO / "build" / "release" / "src" / default_name
    if not default.is_file():
        pytest.skip(f"{default_name} not built (set {variable})")
    return str(default)


class HostLibrary:
    """libquenzel.so through its four exports: one filter per process."""

    def __init__(self, path):
        self.lib = ctypes.CDLL(path)
        self.lib.fnFiltersSetParameters.argtypes = [ctypes.POINTER(FilterParameters)]
        self.lib.fnFiltersSetParameters.restype = None
        self.lib.fnApplyFilterCallback.argtypes = [ctypes.c_void_p, ctypes.c_uint32]
        self.lib.fnApplyFilterCallback.restype = None

    def set(self, parameters):
        self.lib.fnFiltersSetParameters(ctypes.byref(parameters))

    def apply(self, block):
        """Filters an interleaved float32 block in place, as a host does."""
        assert block.dtype == np.float32 and block.flags.c_contiguous
        self.lib.fnApplyFilterCallback(block.ctypes.data, block.nbytes)
        return block

    def installed_kernel(self, taps, channels=1):
        """The kernel now installed, read back as the response to an impulse
        on the first channel.

        Every term but h[j] * 1 is a zero, so y[j] is h[j] exactly (a -0.0
        tap comes back as +0.0).
        """
        impulse = np.zeros((taps, channels), dtype=np.float32)
        impulse[0, 0] = 1.0
        return self.apply(impulse)[:, 0]


class EngineLibrary:
    """libquenzel_engine.so's C interface."""

    def __init__(self, path):
        lib = ctypes.CDLL(path)
        message = ctypes.POINTER(ctypes.c_char_p)
        lib.quenzel_filter_new.argtypes = [ctypes.POINTER(FilterParameters), message]
        lib.quenzel_filter_new.restype = ctypes.c_void_p
        lib.quenzel_filter_new_with_taps.argtypes = [ctypes.POINTER(ctypes.c_float), ctypes.c_int32,
                                                     ctypes.c_int32, message]
        lib.quenzel_filter_new_with_taps.restype = ctypes.c_void_p
        lib.quenzel_filter_free.argtypes = [ctypes.c_void_p]
        lib.quenzel_filter_free.restype = None
        lib.quenzel_filter_tap_count.argtypes = [ctypes.c_void_p]
        lib.quenzel_filter_tap_count.restype = ctypes.c_int32
        lib.quenzel_filter_taps.argtypes = [ctypes.c_void_p]
        lib.quenzel_filter_taps.restype = ctypes.POINTER(ctypes.c_float)
        self.lib = lib

    def _taps_or_message(self, filter, text):
        if not filter:
            return text.value.decode()
        try:
            n = self.lib.quenzel_filter_tap_count(filter)
            return np.ctypeslib.as_array(self.lib.quenzel_filter_taps(filter), (n,)).copy()
        finally:
            self.lib.quenzel_filter_free(filter)

    def design(self, parameters):
        """The engine's taps for a record, or its message when it refuses it."""
        text = ctypes.c_char_p()
        return self._taps_or_message(self.lib.quenzel_filter_new(ctypes.byref(parameters), ctypes.byref(text)),
                                     text)

    def with_taps(self, taps, channels):
        """The engine's copy of the caller's taps, or its message."""
        h = np.ascontiguousarray(taps, dtype=np.float32)
        keep = h if h.size else np.zeros(1, dtype=np.float32)
        text = ctypes.c_char_p()
        filter = self.lib.quenzel_filter_new_with_taps(keep.ctypes.data_as(ctypes.POINTER(ctypes.c_float)),
                                                       h.size, channels, ctypes.byref(text))
        return self._taps_or_message(filter, text)


@pytest.fixture(scope="session")
def host():
    return HostLibrary(_library("QUENZEL_HOST_LIBRARY", "libquenzel.so"))


@pytest.fixture(scope="session")
def engine():
    return EngineLibrary(_library("QUENZEL_ENGINE_LIBRARY", "libquenzel_engine.so"))


@pytest.fixture
def rng():
    return np.random.default_rng(20240613)


def plain_loop(h, x):
    """The library's reference loop over (frames, channels) float32 samples:
    y[j] = sum over k in tap order of h[k] * x[j - k], each product and sum
    rounded to float32, from a silent start."""
    h = np.asarray(h, dtype=np.float32)
    x = np.asarray(x, dtype=np.float32)
    y = np.zeros_like(x)
    for k, tap in enumerate(h):
        if k >= len(x):
            break
        shifted = np.zeros_like(x)
        shifted[k:] = x[: len(x) - k]
        y = y + tap * shifted
    return y
