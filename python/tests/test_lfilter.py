# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""lfilter against scipy.signal.lfilter, and the channel grouping behind it."""

import numpy as np
import pytest
import scipy.signal

import quenzel


@pytest.mark.parametrize("taps", [1, 5, 45, 301])
@pytest.mark.parametrize("axis", [0, 1, 2, -1, -3])
def test_matches_scipy_lfilter_in_float64_along_each_axis(taps, axis, rng):
    x = rng.standard_normal((40, 30, 50))
    b = rng.standard_normal(taps) / np.sqrt(taps)
    reference = scipy.signal.lfilter(b, [1.0], x, axis=axis)
    y = quenzel.lfilter(b, x, axis=axis)
    assert y.dtype == np.float32 and y.shape == x.shape and y.flags.c_contiguous
    # Single precision in the inputs, the taps and every operation.
    assert np.max(np.abs(y - reference)) <= 1e-6 * np.max(np.abs(reference))


def test_is_the_library_filter_from_a_silent_start(rng):
    b = quenzel.design("bandstop", fc1=1000, fc2=3000, df=500, window="hamming")
    x = rng.standard_normal((2000, 3)).astype(np.float32)
    expected = quenzel.Filter.from_taps(b, channels=3).process(x)
    assert np.array_equal(quenzel.lfilter(b, x, axis=0).view(np.uint32), expected.view(np.uint32))
    assert np.array_equal(quenzel.lfilter(b, x.T).view(np.uint32), expected.T.view(np.uint32))
    assert np.array_equal(quenzel.lfilter(b, x[:, 1]), expected[:, 1])


def test_more_channels_than_one_engine_filter_holds(rng):
    # 2^21 + 1 taps leave room for 7 channels per engine filter: 16 columns
    # take three of them.
    b = rng.standard_normal((1 << 21) + 1).astype(np.float32)
    assert quenzel.MAX_TAPS_TIMES_CHANNELS // b.size == 7
    x = rng.standard_normal((3, 16)).astype(np.float32)
    y = quenzel.lfilter(b, x, axis=0)
    for c in range(16):
        column = quenzel.Filter.from_taps(b).process(np.ascontiguousarray(x[:, c]))
        assert np.array_equal(y[:, c], column), c


@pytest.mark.parametrize("shape, axis", [((0,), 0), ((0, 4), 0), ((5, 0, 2), 0), ((3, 0), 0), ((3, 0), 1)])
def test_empty_input_gives_an_empty_float32_result(shape, axis):
    y = quenzel.lfilter([1.0, 0.5], np.zeros(shape), axis=axis)
    assert y.shape == shape and y.dtype == np.float32


def test_errors():
    with pytest.raises(np.AxisError):
        quenzel.lfilter([1.0], np.zeros((3, 4)), axis=2)
    with pytest.raises(ValueError, match="at least one dimension"):
        quenzel.lfilter([1.0], 3.0)
    with pytest.raises(TypeError, match="complex"):
        quenzel.lfilter([1.0], np.zeros(4, dtype=complex))
    with pytest.raises(TypeError, match="complex"):
        quenzel.lfilter([1j], np.zeros(4))
    with pytest.raises(ValueError, match="taps must be 1-D"):
        quenzel.lfilter([[1.0, 2.0]], np.zeros(4))
    # b is judged by the library even when x is empty.
    with pytest.raises(quenzel.RejectedError, match="Wrong number of taps"):
        quenzel.lfilter([], np.zeros(0))
    with pytest.raises(quenzel.RejectedError, match="Wrong number of taps"):
        quenzel.lfilter([1.0, np.inf], np.zeros(4))
