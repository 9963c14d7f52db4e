# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""What a scipy user reaches for: explicit designs, scipy's argument order
answered clearly, names in any case, and long calls that Ctrl-C stops."""

import ast
import signal
import subprocess
import sys
import textwrap
from pathlib import Path

import numpy as np
import pytest
import scipy.signal

import quenzel

PACKAGE = Path(quenzel.__file__).parent


def close_to(h, reference, tolerance=1e-5):
    return h.shape == reference.shape and np.max(np.abs(h - reference)) <= tolerance * np.max(np.abs(reference))


@pytest.mark.parametrize("numtaps, beta", [(101, 4.0), (1001, 12.0), (31, 0.0)])
def test_numtaps_and_beta_are_firwins_kaiser_design(numtaps, beta):
    h = quenzel.design("lowpass", fc1=5000, fs=48000, numtaps=numtaps, beta=beta)
    assert close_to(h, scipy.signal.firwin(numtaps, 5000, fs=48000, window=("kaiser", beta)))
    band = quenzel.design("bandstop", fc1=3000, fc2=6000, fs=48000, numtaps=numtaps, window="hann")
    assert close_to(band, scipy.signal.firwin(numtaps, [3000, 6000], fs=48000, window="hann"))


@pytest.mark.parametrize("atten, df", [(30.0, 500.0), (60.0, 200.0), (96.0, 1000.0), (10.0, 3000.0)])
def test_atten_gives_kaiserords_count_and_beta(atten, df):
    numtaps, beta = scipy.signal.kaiserord(atten, df / 24000.0)
    numtaps |= 1  # the designers need a centre tap
    h = quenzel.design(fc1=8000, df=df, fs=48000, atten=atten)
    assert h.size == numtaps
    assert close_to(h, scipy.signal.firwin(numtaps, 8000, fs=48000, window=("kaiser", beta)))
    # An explicit count or beta beside atten wins.
    assert quenzel.design(fc1=8000, df=df, fs=48000, atten=atten, numtaps=51).size == 51
    assert np.array_equal(quenzel.design(fc1=8000, df=df, fs=48000, atten=atten, beta=2.0),
                          quenzel.design(fc1=8000, fs=48000, numtaps=numtaps, beta=2.0))


def test_beta_alone_keeps_the_host_rules_count_and_filters_too(rng):
    host = quenzel.design(fc1=1000, df=300, fs=48000, window="kaiser")
    h = quenzel.design(fc1=1000, df=300, fs=48000, beta=10.0)
    assert h.size == host.size and not np.array_equal(h, host)
    f = quenzel.Filter(fc1=1000, df=300, fs=48000, beta=10.0, channels=2)
    x = rng.standard_normal((5000, 2)).astype(np.float32)
    assert np.array_equal(f.process(x), quenzel.Filter.from_taps(h, 2).process(x))


EXPLICIT_ERRORS = [
    (dict(beta=5.0, window="hann"), ValueError, "beta designs with the Kaiser window; leave out window='hann'"),
    (dict(atten=60.0, window=0), ValueError, "atten designs with the Kaiser window"),
    (dict(atten=5.0), ValueError, "atten=5.0: Kaiser's formulas hold from 8 dB up"),
    (dict(atten=60.0, df=30000.0), ValueError, "atten needs 0 < df <= fs/2"),
    (dict(numtaps=10.0), TypeError, "numtaps must be an integer, not float"),
    (dict(beta="6"), TypeError, "beta must be a real number, not str"),
]


@pytest.mark.parametrize("arguments, error, text", EXPLICIT_ERRORS, ids=[str(a) for a, _, _ in EXPLICIT_ERRORS])
def test_explicit_designs_that_cannot_be_made(arguments, error, text):
    with pytest.raises(error) as raised:
        quenzel.design(**arguments)
    assert str(raised.value).startswith(text)
    assert not isinstance(raised.value, quenzel.RejectedError)


REFUSED_EXPLICIT = [
    (dict(numtaps=100), quenzel.Status.BAD_TAPS),
    (dict(numtaps=-1), quenzel.Status.BAD_TAPS),
    (dict(beta=quenzel.MAX_KAISER_BETA * 1.01), quenzel.Status.BAD_BETA),
    (dict(beta=float("inf")), quenzel.Status.BAD_BETA),
    (dict(beta=1e300), quenzel.Status.BAD_BETA),
    (dict(beta=float("nan")), quenzel.Status.BAD_BETA),
    (dict(beta=-1.0), quenzel.Status.BAD_BETA),
    (dict(numtaps=101, fc1=-5.0), quenzel.Status.BAD_FC1),
]


@pytest.mark.parametrize("arguments, status", REFUSED_EXPLICIT, ids=[str(a) for a, _ in REFUSED_EXPLICIT])
def test_explicit_designs_the_library_refuses_say_why_by_status(arguments, status):
    with pytest.raises(quenzel.RejectedError) as raised:
        quenzel.design(**arguments)
    assert raised.value.status == status


def test_scipys_argument_order_gets_an_fir_message(rng):
    x = rng.standard_normal(100)
    with pytest.raises(TypeError) as raised:
        quenzel.lfilter([0.5, 0.5], [1.0], x)
    message = str(raised.value)
    assert "FIR taps b alone and takes no denominator" in message
    assert "scipy.signal.lfilter(b, [1.0], x) write quenzel.lfilter(b, x)" in message
    with pytest.raises(TypeError, match="axis must be an integer, not float"):
        quenzel.lfilter([0.5, 0.5], x, axis=1.0)
    with pytest.raises(TypeError, match="axis must be an integer, not str"):
        quenzel.lfilter([0.5, 0.5], x, axis="0")
    with pytest.raises(np.AxisError):
        quenzel.lfilter([0.5, 0.5], x, axis=1)
    assert np.array_equal(quenzel.lfilter([0.5, 0.5], x, axis=np.int64(0)), quenzel.lfilter([0.5, 0.5], x))


def test_names_in_any_case_at_run_time_and_in_the_stubs():
    assert np.array_equal(quenzel.design("BandPass", fc1=300, fc2=3000, df=200, window="KAISER"),
                          quenzel.design("bandpass", fc1=300, fc2=3000, df=200, window="kaiser"))
    assert quenzel.Filter.from_taps(np.ones(2000), method="Direct").method == "direct"
    assert quenzel.WINDOW_NAMES == ("hamming", "hann", "blackman", "rectangular", "kaiser")
    assert quenzel.TYPE_NAMES == ("lowpass", "highpass", "bandpass", "bandstop")
    # The stubs' name types admit every str, so "Kaiser" type-checks as it runs.
    tree = ast.parse((PACKAGE / "__init__.pyi").read_text())
    aliases = {node.targets[0].id: ast.unparse(node.value) for node in tree.body
               if isinstance(node, ast.Assign) and isinstance(node.targets[0], ast.Name)}
    for alias in ("FilterTypeName", "WindowName", "MethodName"):
        assert aliases[alias].startswith("Union[Literal[") and aliases[alias].endswith(", str]"), alias


def test_integer_input_is_filtered_as_numbers_not_rescaled():
    pcm = np.array([0, 16384, -32768, 32767], dtype=np.int16)
    assert np.array_equal(quenzel.lfilter([1.0], pcm), pcm.astype(np.float32))
    assert np.array_equal(quenzel.Filter.from_taps([0.5]).process(pcm), pcm.astype(np.float32) / 2)


# A call of some tens of seconds on one thread, interrupted after 0.3 s.
INTERRUPTED = textwrap.dedent("""
    import os, signal, threading, time
    import numpy as np, quenzel
    f = quenzel.Filter.from_taps(np.full(22051, 1e-4, dtype=np.float32))
    x = np.ones(1 << 23, dtype=np.float32)
    sent = []
    def interrupt():
        time.sleep(0.3)
        sent.append(time.perf_counter())
        os.kill(os.getpid(), signal.SIGINT)
    threading.Thread(target=interrupt).start()
    try:
        f.process(x)
        print("finished")
    except KeyboardInterrupt:
        print("interrupted", time.perf_counter() - sent[0])
""")


def test_ctrl_c_stops_a_long_call_promptly():
    run = subprocess.run([sys.executable, "-c", INTERRUPTED], capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    word, *latency = run.stdout.split()
    assert word == "interrupted"
    # Some hundredths of a second on an idle machine (see docs/python.md);
    # the bound leaves room for a loaded one, far below the whole call.
    assert float(latency[0]) < 1.0


MINIMUM_PHASE = {
    "kaiser-lowpass": dict(fc1=3000, df=400, fs=48000, window="kaiser"),
    "hann-highpass": dict(type="highpass", fc1=200, df=300, fs=44100, window="hann"),
    "explicit-bandpass": dict(type="bandpass", fc1=300, fc2=3000, df=500, fs=48000, numtaps=301, beta=8.0),
    # Zeros on the unit circle: the slowest cepstrum, where scipy's default
    # transform length leaves up to 6e-4 of the peak.
    "rectangular-highpass": dict(type="highpass", fc1=2400, df=200, fs=8000, window="rectangular"),
    "rectangular-bandstop": dict(type="bandstop", fc1=1000, fc2=5000, df=300, fs=48000, window="rectangular"),
    "hann-lowpass-short": dict(fc1=100, df=1500, fs=48000, window="hann"),
}


def magnitude_gap(h, m):
    """max ||M| - |H|| over max |H| on a grid of 16 points per 1/len of the band."""
    size = 1 << int(np.ceil(np.log2(32 * h.size)))
    H, M = (np.abs(np.fft.rfft(k.astype(np.float64), size)) for k in (h, m))
    return np.max(np.abs(H - M)) / np.max(H)


@pytest.mark.parametrize("design", MINIMUM_PHASE.values(), ids=MINIMUM_PHASE.keys())
def test_minimum_phase_is_scipys_of_the_kernel_convolved_with_itself(design):
    h = quenzel.design(**design)
    m = quenzel.design(**design, phase="Minimum")
    assert m.dtype == np.float32 and m.shape == h.shape
    # scipy's minimum_phase halves the log magnitude, so it is given |H|^2,
    # at its own default transform length. The same method: the same taps
    # up to how far each transform's aliasing moves them.
    square = np.convolve(h.astype(np.float64), h.astype(np.float64))
    reference = scipy.signal.minimum_phase(square, method="homomorphic")
    assert close_to(m, reference, 2e-3)
    # The same magnitude, as close as scipy's or within 1e-4 of the peak.
    assert magnitude_gap(h, m) <= max(1e-4, magnitude_gap(h, reference))
    assert magnitude_gap(h, m) <= 1e-4
    # Of all kernels with this magnitude, the minimum-phase one has the most
    # energy in its first n taps, for every n: more than the linear one.
    early, centred = (np.cumsum(k.astype(np.float64) ** 2) / np.sum(k.astype(np.float64) ** 2) for k in (m, h))
    assert np.all(early >= centred - 1e-6)
    assert np.argmax(early > 0.5) < h.size // 2


def test_minimum_phase_refusals():
    with pytest.raises(ValueError, match="phase must be 'linear' or 'minimum', not 'mixed'"):
        quenzel.design(phase="mixed")
    too_long = quenzel.MAX_MINIMUM_PHASE_TAPS + 2
    with pytest.raises(quenzel.RejectedError) as raised:
        quenzel.design(numtaps=too_long | 1, fc1=1000, channels=1, phase="minimum")
    assert raised.value.status is quenzel.Status.BAD_TAPS
