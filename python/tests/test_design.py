# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""design() against the C libraries bit for bit, and against scipy.signal.firwin."""

import ctypes
import inspect
import itertools

import numpy as np
import pytest
import scipy.signal

import quenzel
from conftest import TYPES, WINDOWS, FilterParameters, record

# Corner frequencies for every type; fc2 is read by the band types only.
SETS = [
    dict(fs=48000.0, fc1=3000.0, fc2=9000.0, df=1000.0, gain=1.0),
    dict(fs=44100.0, fc1=440.0, fc2=1760.0, df=300.0, gain=0.25),
    dict(fs=96000.0, fc1=12000.0, fc2=30000.0, df=2500.0, gain=2.5, channels=3),
]
CASES = [dict(type=t, window=w, **s) for t, w, s in itertools.product(TYPES, WINDOWS, SETS)]


def case_id(case):
    return f"{case['type']}-{case['window']}-{case['fs']:g}Hz-{case['df']:g}"


def bits(h):
    # Adding +0.0 turns a -0.0 into +0.0 and changes nothing else: the
    # impulse response cannot tell the two zeros apart.
    return (np.asarray(h, dtype=np.float32) + np.float32(0.0)).view(np.uint32)


def test_default_is_the_kernel_the_host_library_loads_with(host):
    h = quenzel.design()
    assert h.dtype == np.float32 and h.shape == (45,)
    # Before any set, libquenzel.so filters with its load-time default.
    assert np.array_equal(bits(host.installed_kernel(45)), bits(h))


def test_keyword_defaults_are_the_engines_default_set(engine):
    lib = engine.lib
    lib.quenzel_default_parameters.argtypes = [ctypes.POINTER(FilterParameters)]
    lib.quenzel_default_parameters.restype = None
    p = FilterParameters()
    lib.quenzel_default_parameters(ctypes.byref(p))
    want = dict(type=TYPES[p.FilterType], fc1=p.Fc1, fc2=p.Fc2, df=p.dF, fs=p.Fs,
                window=WINDOWS[p.WindowType], gain=p.Gain, channels=p.Channels)
    assert quenzel.DEFAULTS == want
    del want["window"]  # None: the library's, or Kaiser when beta or atten is given
    for call in (quenzel.design, quenzel.Filter):
        parameters = inspect.signature(call).parameters
        assert {k: parameters[k].default for k in want} == want, call
        assert parameters["window"].default is None
        assert f"default {p.Fc1!r}" in call.__doc__


@pytest.mark.parametrize("case", CASES, ids=case_id)
def test_taps_are_those_the_host_library_installs(case, host, engine):
    h = quenzel.design(**case)
    assert h.dtype == np.float32 and h.ndim == 1 and h.size % 2 == 1
    host.set(record(**case))
    assert np.array_equal(bits(host.installed_kernel(h.size, case.get("channels", 1))), bits(h))
    assert np.array_equal(engine.design(record(**case)).view(np.uint32), h.view(np.uint32))


def test_names_and_the_librarys_integers_are_the_same_set():
    for t, w in itertools.product(range(len(TYPES)), range(len(WINDOWS))):
        by_name = quenzel.design(TYPES[t], fc1=1000, fc2=5000, df=700, window=WINDOWS[w])
        by_number = quenzel.design(np.int64(t), fc1=1000, fc2=5000, df=700, window=w)
        assert np.array_equal(by_name.view(np.uint32), by_number.view(np.uint32))
    assert np.array_equal(quenzel.design("LowPass", window="Kaiser"), quenzel.design(window="kaiser"))


FIRWIN_WINDOWS = {"hamming": "hamming", "hann": "hann", "blackman": "blackman",
                  "rectangular": "boxcar", "kaiser": ("kaiser", 6.76)}


def firwin(case, taps):
    band = [case["fc1"], case["fc2"]]
    args = {
        "lowpass": (case["fc1"], True),
        "highpass": (case["fc1"], False),
        "bandpass": (band, False),
        "bandstop": (band, True),
    }[case["type"]]
    return case["gain"] * scipy.signal.firwin(taps, args[0], fs=case["fs"], window=FIRWIN_WINDOWS[case["window"]],
                                              pass_zero=args[1])


@pytest.mark.parametrize("case", CASES, ids=case_id)
def test_close_to_scipy_firwin(case):
    # Same windows, same scaling (passband centre to gain); only the float32
    # arithmetic differs, which stays near 1e-6 of the largest tap here.
    h = quenzel.design(**case)
    reference = firwin(case, h.size)
    assert np.max(np.abs(h - reference)) <= 1e-5 * np.max(np.abs(reference))
