# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""The native engine (libquenzel_engine.so) through ctypes: the reference the
page is compared with."""
import ctypes
import os

import numpy as np


class FilterParameters(ctypes.Structure):
    _fields_ = [("Channels", ctypes.c_int32), ("FilterType", ctypes.c_int32), ("WindowType", ctypes.c_int32),
                ("Fs", ctypes.c_float), ("Fc1", ctypes.c_float), ("Fc2", ctypes.c_float),
                ("Gain", ctypes.c_float), ("dF", ctypes.c_float)]


class NativeEngine:
    def __init__(self, path=None):
        path = path or os.environ.get("QUENZEL_ENGINE_LIBRARY")
        if not path:
            raise RuntimeError("QUENZEL_ENGINE_LIBRARY names no libquenzel_engine.so")
        lib = ctypes.CDLL(path)
        message = ctypes.POINTER(ctypes.c_char_p)
        lib.quenzel_filter_new.argtypes = [ctypes.POINTER(FilterParameters), message]
        lib.quenzel_filter_new_designed.argtypes = [ctypes.POINTER(FilterParameters), ctypes.c_int32,
                                                    ctypes.c_float, message]
        lib.quenzel_filter_new_with_taps.argtypes = [ctypes.POINTER(ctypes.c_float), ctypes.c_int32,
                                                     ctypes.c_int32, message]
        status = ctypes.POINTER(ctypes.c_int)
        lib.quenzel_filter_create.argtypes = [ctypes.POINTER(FilterParameters), status]
        lib.quenzel_filter_create_designed.argtypes = [ctypes.POINTER(FilterParameters), ctypes.c_int32,
                                                       ctypes.c_float, status]
        for name in ("quenzel_filter_new", "quenzel_filter_new_designed", "quenzel_filter_new_with_taps",
                     "quenzel_filter_create", "quenzel_filter_create_designed"):
            getattr(lib, name).restype = ctypes.c_void_p
        lib.quenzel_status_message.argtypes = [ctypes.c_int]
        lib.quenzel_status_message.restype = ctypes.c_char_p
        lib.quenzel_filter_free.argtypes = [ctypes.c_void_p]
        lib.quenzel_filter_process.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_float),
                                               ctypes.POINTER(ctypes.c_float), ctypes.c_size_t]
        lib.quenzel_filter_tap_count.argtypes = [ctypes.c_void_p]
        lib.quenzel_filter_taps.argtypes = [ctypes.c_void_p]
        lib.quenzel_filter_taps.restype = ctypes.POINTER(ctypes.c_float)
        lib.quenzel_filter_latency.argtypes = [ctypes.c_void_p]
        self.lib = lib

    @staticmethod
    def parameters(p):
        """The script API's set {type, window, fs, …} as the C record."""
        return FilterParameters(p["channels"], p["type"], p["window"], p["fs"], p["fc1"], p["fc2"],
                                p["gain"], p["df"])

    def _design(self, p):
        status = ctypes.c_int(-1)
        record = self.parameters(p)
        if "tapCount" in p:
            handle = self.lib.quenzel_filter_create_designed(ctypes.byref(record), p["tapCount"], p.get("beta", 6.76),
                                                             ctypes.byref(status))
        else:
            handle = self.lib.quenzel_filter_create(ctypes.byref(record), ctypes.byref(status))
        return handle, status.value, self.lib.quenzel_status_message(status.value).decode()

    def design(self, p):
        """{ok, status, message, taps (float32 array), latency}, as quenzel.design."""
        handle, status, message = self._design(p)
        if not handle:
            return {"ok": False, "status": status, "message": message, "taps": np.zeros(0, np.float32), "latency": 0}
        try:
            n = self.lib.quenzel_filter_tap_count(handle)
            taps = np.ctypeslib.as_array(self.lib.quenzel_filter_taps(handle), shape=(n,)).copy()
            return {"ok": True, "status": status, "message": message, "taps": taps,
                    "latency": self.lib.quenzel_filter_latency(handle)}
        finally:
            self.lib.quenzel_filter_free(handle)

    def _run(self, handle, samples, channels):
        samples = np.ascontiguousarray(samples, dtype=np.float32)
        out = np.empty_like(samples)
        as_float = ctypes.POINTER(ctypes.c_float)
        try:
            self.lib.quenzel_filter_process(handle, samples.ctypes.data_as(as_float), out.ctypes.data_as(as_float),
                                            samples.size // channels)
        finally:
            self.lib.quenzel_filter_free(handle)
        return out

    def filter_with_taps(self, taps, samples, channels):
        """One pass of the whole stream through quenzel_filter_new_with_taps."""
        taps = np.ascontiguousarray(taps, dtype=np.float32)
        message = ctypes.c_char_p()
        handle = self.lib.quenzel_filter_new_with_taps(taps.ctypes.data_as(ctypes.POINTER(ctypes.c_float)),
                                                       taps.size, channels, ctypes.byref(message))
        assert handle, message.value.decode()
        return self._run(handle, samples, channels)

    def filter(self, p, samples):
        """The engine's own design of `p` over the whole stream: what
        `quenzel filter --host-latency` writes."""
        handle, _, message = self._design(p)
        assert handle, message
        return self._run(handle, samples, p["channels"])
