# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""The stream state: scipy's zi/zf, Filter.history and prime, and the Python
protocols built on them (pickle, copy, deepcopy, ==, repr)."""

import copy
import pickle

import numpy as np
import pytest
import scipy.signal

import quenzel

FFT = pytest.mark.skipif(not quenzel.fft_available(), reason="built without FFTW")

# The ways a filter can run: each must continue its stream across a saved state.
PATHS = [
    pytest.param(dict(), id="direct"),
    pytest.param(dict(threads=3), id="threads"),
    pytest.param(dict(method="fft"), id="fft", marks=FFT),
    pytest.param(dict(method="fft", threads=3), id="fft-threads", marks=FFT),
]


def same_bits(a, b):
    a, b = np.asarray(a), np.asarray(b)
    return a.shape == b.shape and a.dtype == b.dtype and np.array_equal(a.view(np.uint32), b.view(np.uint32))


def continues(path):
    """The check for a continued stream: the same bits, or for the FFT method
    its accuracy (its blocks fall elsewhere in a cut stream)."""
    if path.get("method") == "fft":
        return lambda a, b: a.shape == b.shape and np.max(np.abs(a - b)) <= 1e-6 * max(1.0, np.max(np.abs(b)))
    return same_bits


@pytest.fixture(scope="module")
def kernel():
    return quenzel.design("bandpass", fc1=500, fc2=4000, df=300, fs=48000, window="kaiser")


@pytest.mark.parametrize("path", PATHS)
@pytest.mark.parametrize("shape, axis", [((30000,), 0), ((30000, 3), 0), ((2, 30000), -1), ((2, 30000, 2), 1)],
                         ids=["1-D", "frames-first", "frames-last", "3-D"])
def test_zf_fed_back_as_zi_continues_the_stream(path, shape, axis, kernel, rng):
    x = rng.standard_normal(shape).astype(np.float32)
    whole = quenzel.lfilter(kernel, x, axis=axis, **path)
    state_shape = list(x.shape)
    state_shape[axis] = kernel.size - 1
    zi = np.zeros(state_shape)
    pieces = []
    # Cuts shorter and longer than the state, and an empty one.
    for a, b in [(0, 5), (5, 5), (5, 20000), (20000, 20100), (20100, 30000)]:
        y, zi = quenzel.lfilter(kernel, np.take(x, np.arange(a, b), axis=axis), axis=axis, zi=zi, **path)
        assert zi.shape == tuple(state_shape) and zi.dtype == np.float32
        pieces.append(y)
    assert continues(path)(np.concatenate(pieces, axis=axis), whole)
    # zf is the last len(b) - 1 inputs, as float32.
    assert same_bits(zi, np.take(x, np.arange(30000 - kernel.size + 1, 30000), axis=axis))


def test_zeros_as_zi_are_scipys_silent_start(kernel, rng):
    x = rng.standard_normal((3, 5000)).astype(np.float32).astype(np.float64)
    y, zf = quenzel.lfilter(kernel, x, zi=np.zeros((3, kernel.size - 1)))
    reference, _ = scipy.signal.lfilter(kernel.astype(np.float64), [1.0], x, zi=np.zeros((3, kernel.size - 1)))
    # float32 sums of some hundreds of terms.
    assert np.max(np.abs(y - reference)) <= 1e-5 * np.max(np.abs(reference))
    assert same_bits(y, quenzel.lfilter(kernel, x))


def test_zi_edges():
    # One tap keeps no state; integer input is filtered as the numbers it holds.
    y, zf = quenzel.lfilter([2.0], np.arange(4), zi=np.zeros(0))
    assert same_bits(y, np.array([0.0, 2.0, 4.0, 6.0], dtype=np.float32)) and zf.shape == (0,)
    y, zf = quenzel.lfilter([1.0, 1.0, 1.0], np.array([10], dtype=np.int16), zi=[1, 2])
    assert same_bits(y, np.array([13.0], dtype=np.float32)) and same_bits(zf, np.array([2.0, 10.0], np.float32))
    with pytest.raises(ValueError, match=r"zi has shape \(3,\) but must have \(2,\): x's shape with len\(b\) - 1 = 2"):
        quenzel.lfilter([1.0, 1.0, 1.0], np.zeros(8), zi=np.zeros(3))
    with pytest.raises(ValueError, match=r"zi has shape \(4, 2\) but must have \(2, 4\)"):
        quenzel.lfilter([1.0, 1.0, 1.0], np.zeros((8, 4)), axis=0, zi=np.zeros((4, 2)))
    with pytest.raises(TypeError, match="zi must hold real numbers"):
        quenzel.lfilter([1.0, 1.0], np.zeros(8), zi=np.zeros(1, dtype=complex))


def stream(f, x, cuts):
    return np.concatenate([f.process(x[a:b]) for a, b in zip(cuts[:-1], cuts[1:])])


@pytest.mark.parametrize("path", PATHS)
@pytest.mark.parametrize("channels", [1, 2])
def test_history_is_the_last_inputs_and_prime_continues_from_it(path, channels, kernel, rng):
    shape = (40000,) if channels == 1 else (40000, channels)
    x = rng.standard_normal(shape).astype(np.float32)
    f = quenzel.Filter.from_taps(kernel, channels=channels, **path)
    silent = np.zeros((kernel.size - 1,) + shape[1:], dtype=np.float32)
    assert same_bits(f.history, silent)
    whole = quenzel.Filter.from_taps(kernel, channels=channels, **path).process(x)
    first = f.process(x[:25000])
    assert same_bits(f.history, x[25000 - kernel.size + 1:25000])
    g = quenzel.Filter.from_taps(kernel, channels=channels, **path)
    g.prime(f.history)
    assert continues(path)(np.concatenate([first, g.process(x[25000:])]), whole)
    # Fewer frames than the history holds: silence before them.
    g.prime(x[:10])
    assert same_bits(g.history, np.concatenate([silent[10:], x[:10]]))
    g.reset()
    assert same_bits(g.history, silent)


COPIES = [
    pytest.param(lambda f: pickle.loads(pickle.dumps(f)), id="pickle"),
    pytest.param(lambda f: pickle.loads(pickle.dumps(f, protocol=2)), id="pickle-2"),
    pytest.param(copy.copy, id="copy"),
    pytest.param(copy.deepcopy, id="deepcopy"),
]


@pytest.mark.parametrize("path", PATHS)
@pytest.mark.parametrize("duplicate", COPIES)
def test_copies_continue_the_stream_bit_for_bit(path, duplicate, kernel, rng):
    x = rng.standard_normal((30000, 2)).astype(np.float32)
    f = quenzel.Filter("bandpass", fc1=500, fc2=4000, df=300, fs=48000, window="kaiser", channels=2, **path)
    whole = quenzel.Filter.from_taps(f.taps, channels=2, **path).process(x)
    first = f.process(x[:12345])
    g = duplicate(f)
    assert g is not f and g == f
    assert (g.channels, g.method, g.threads, g.latency) == (f.channels, f.method, f.threads, f.latency)
    assert same_bits(g.taps, f.taps) and same_bits(g.history, f.history)
    rest = g.process(x[12345:])
    if path.get("method") != "fft":
        # The same history and the same loop: the very bits of one stream.
        assert same_bits(np.concatenate([first, rest]), whole)
    else:
        assert continues(path)(np.concatenate([first, rest]), whole)
    # Independent from now on: the original has not moved.
    assert g != f
    assert same_bits(f.process(x[12345:]), rest)
    assert g == f


def test_zero_threads_stay_zero_across_a_pickle(kernel):
    f = quenzel.Filter.from_taps(kernel, threads=0)
    restored = pickle.loads(pickle.dumps(f))
    assert restored.threads == f.threads
    assert pickle.loads(pickle.dumps(f)).__reduce__()[1][2] == 0


def test_equality_and_repr(kernel, rng):
    f = quenzel.Filter.from_taps(kernel, channels=2)
    assert f == quenzel.Filter.from_taps(kernel, channels=2)
    assert f != quenzel.Filter.from_taps(kernel, channels=1)
    assert f != quenzel.Filter.from_taps(kernel * 2, channels=2)
    assert f != "filter" and f != None  # noqa: E711
    with pytest.raises(TypeError):
        hash(f)
    g = quenzel.Filter.from_taps(kernel, channels=2)
    g.process(rng.standard_normal((10, 2)))
    assert f != g
    g.reset()
    assert f == g
    assert repr(quenzel.Filter(window="kaiser", channels=2)) == (
        f"<quenzel.Filter: {quenzel.design(window='kaiser').size} taps, 2 channels, "
        f"latency {(quenzel.design(window='kaiser').size - 1) // 2}, method 'direct', threads 1>")
    assert repr(quenzel.Filter.from_taps([1.0], threads=2)) == (
        "<quenzel.Filter: 1 taps, 1 channel, latency 0, method 'direct', threads 2>")
