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
