# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""Rejected sets carry the library's text; bad arguments raise TypeError or
ValueError with a message that says what is wrong."""

import numpy as np
import pytest

import quenzel
from conftest import record

S = quenzel.Status

FLT_MAX = float(np.finfo(np.float32).max)

# One or more sets for each of the library's checks, in its order; the
# message is the library's, compared in full with the engine's own below.
REJECTED = [
    (dict(fc1=-1.0), S.BAD_FC1),
    (dict(fc1=float("nan")), S.BAD_FC1),
    (dict(fs=0.0), S.BAD_FC1),
    (dict(type="bandpass", fc2=0.0), S.BAD_FC2),
    (dict(type="bandpass", fc1=4000.0, fc2=4000.0), S.BAD_FC2),
    (dict(type=2**40), S.BAD_FC2),  # band types meet check 2 first
    (dict(df=19.0), S.BAD_DF),
    (dict(type=4, fc2=5000.0), S.BAD_TYPE),
    (dict(type=-1), S.BAD_TYPE),
    (dict(type=2**40, fc2=5000.0), S.BAD_TYPE),
    (dict(fs=float("inf")), S.BAD_FS),
    (dict(gain=0.0), S.BAD_GAIN),
    (dict(gain=1e300), S.BAD_GAIN),  # infinite once rounded to float32
    (dict(window=len(quenzel.WINDOW_NAMES)), S.BAD_WINDOW),
    (dict(window=-1), S.BAD_WINDOW),
    (dict(channels=0), S.BAD_CHANNELS),
    (dict(channels=-(2**40)), S.BAD_CHANNELS),
    (dict(window="kaiser", df=20.0, channels=3), S.TOO_LONG),
    (dict(channels=2**40), S.TOO_LONG),
    (dict(type="highpass", fc1=22050.0, gain=FLT_MAX), S.NOT_NORMALISABLE),
    (dict(fc1=1e-45), S.NOT_NORMALISABLE),
]


@pytest.mark.parametrize("arguments, status", REJECTED, ids=[str(a) for a, _ in REJECTED])
def test_every_rejected_set_raises_with_the_librarys_status_and_message(arguments, status, engine, host):
    with pytest.raises(quenzel.RejectedError) as design_error:
        quenzel.design(**arguments)
    with pytest.raises(quenzel.RejectedError) as filter_error:
        quenzel.Filter(**arguments)
    message = str(design_error.value)
    assert design_error.value.status is status and filter_error.value.status is status
    assert message == engine.design(record(**arguments))
    assert str(filter_error.value) == message
    assert isinstance(design_error.value, ValueError)

    # The host library turns bypass on for the same set: blocks pass unchanged.
    host.set(record())
    host.set(record(**arguments))
    block = np.linspace(-1, 1, 64, dtype=np.float32)
    assert np.array_equal(host.apply(block.copy()), block)


REJECTED_TAPS = [
    (dict(taps=[]), S.BAD_TAPS),
    (dict(taps=[0.5, float("nan")]), S.BAD_TAPS),
    (dict(taps=[0.5, float("-inf")]), S.BAD_TAPS),
    (dict(taps=[1e39]), S.BAD_TAPS),  # infinite as float32
    (dict(taps=[1.0], channels=0), S.BAD_CHANNELS),
    (dict(taps=[1.0, 1.0], channels=(1 << 23) + 1), S.TOO_LONG),
    (dict(taps=[1.0], channels=2**40), S.TOO_LONG),
]


@pytest.mark.parametrize("arguments, status", REJECTED_TAPS, ids=[str(a)[:60] for a, _ in REJECTED_TAPS])
def test_rejected_taps_raise_with_the_librarys_status_and_message(arguments, status, engine):
    with pytest.raises(quenzel.RejectedError) as error, np.errstate(over="ignore"):
        quenzel.Filter.from_taps(**arguments)
    assert error.value.status is status
    channels = int(np.clip(arguments.get("channels", 1), -(2**31), 2**31 - 1))
    with np.errstate(over="ignore"):
        taps = np.asarray(arguments["taps"], dtype=np.float32)
    assert str(error.value) == engine.with_taps(taps, channels)


BAD_ARGUMENTS = [
    (dict(type=1.5), TypeError, "type must be an integer or a name, not float"),
    (dict(type=True), TypeError, "type must be an integer or a name, not bool"),
    (dict(window=4.0), TypeError, "window must be an integer or a name, not float"),
    (dict(fc1="3000"), TypeError, "fc1 must be a real number, not str"),
    (dict(fs=None), TypeError, "fs must be a real number, not NoneType"),
    (dict(gain=[1.0]), TypeError, "gain must be a real number, not list"),
    (dict(channels=2.0), TypeError, "channels must be an integer, not float"),
    (dict(type="notch"), ValueError, "unknown type 'notch'; expected one of 'lowpass', 'highpass'"),
    (dict(window="hanning"), ValueError, "unknown window 'hanning'; expected one of 'hamming', 'hann'"),
]


@pytest.mark.parametrize("arguments, error, text", BAD_ARGUMENTS, ids=[str(a) for a, _, _ in BAD_ARGUMENTS])
def test_arguments_that_do_not_fit_the_record(arguments, error, text):
    for make in (quenzel.design, quenzel.Filter):
        with pytest.raises(error) as raised:
            make(**arguments)
        assert str(raised.value).startswith(text)
        # Not the library's verdict: nothing reached it.
        assert not isinstance(raised.value, quenzel.RejectedError)


STEREO = quenzel.Filter(channels=2)
MONO = quenzel.Filter()

BAD_SAMPLES = [
    (MONO, np.float32(1.0), ValueError,
     "x must be 1-D (mono) or 2-D (frames, channels), not 0-D"),
    (MONO, np.zeros((4, 1, 1)), ValueError,
     "x must be 1-D (mono) or 2-D (frames, channels), not 3-D with shape (4, 1, 1)"),
    (STEREO, np.zeros(8), ValueError,
     "x is 1-D (mono) but the filter has 2 channels; pass an array of shape (frames, 2)"),
    (STEREO, np.zeros((10, 3)), ValueError,
     "x has shape (10, 3) but the filter has 2 channels; expected (frames, 2)"),
    (MONO, np.zeros((10, 2)), ValueError,
     "x has shape (10, 2) but the filter has 1 channel; expected (frames, 1)"),
    (MONO, np.zeros(8, dtype=np.complex64), TypeError,
     "x must hold real numbers (an integer or floating-point dtype), not complex64"),
    (MONO, np.zeros(8, dtype=bool), TypeError, "x must hold real numbers"),
    (MONO, np.array([None, 1.0]), TypeError, "x must hold real numbers"),
    (MONO, ["a", "b"], TypeError, "x must hold real numbers"),
    (MONO, [[1.0], [1.0, 2.0]], TypeError, "x must be an array of real numbers"),
]


@pytest.mark.parametrize("f, x, error, text", BAD_SAMPLES, ids=[t[:40] for _, _, _, t in BAD_SAMPLES])
def test_samples_of_the_wrong_shape_or_dtype(f, x, error, text):
    with pytest.raises(error) as raised:
        f.process(x)
    assert str(raised.value).startswith(text)


def read_only(shape):
    a = np.zeros(shape, dtype=np.float32)
    a.flags.writeable = False
    return a


BAD_OUT = [
    ([0.0] * 8, TypeError, "out must be a numpy.ndarray of float32, not list"),
    (np.zeros(8), TypeError, "out must have dtype float32 (native byte order), not float64"),
    (np.zeros(8, dtype=">f4"), TypeError, "out must have dtype float32 (native byte order), not >f4"),
    (np.zeros(9, dtype=np.float32), ValueError, "out has shape (9,) but x has shape (8,)"),
    (np.zeros((8, 1), dtype=np.float32), ValueError, "out has shape (8, 1) but x has shape (8,)"),
    (np.zeros(16, dtype=np.float32)[::2], ValueError, "out must be C-contiguous"),
    (read_only(8), ValueError, "out is read-only"),
    (np.frombuffer(bytearray(33), dtype=np.float32, offset=1), ValueError,
     "out must be aligned to whole float32 values"),
]


@pytest.mark.parametrize("out, error, text", BAD_OUT, ids=[t[:40] for _, _, t in BAD_OUT])
def test_out_that_cannot_take_the_result(out, error, text):
    x = np.ones(8, dtype=np.float32)
    with pytest.raises(error) as raised:
        MONO.process(x, out=out)
    assert str(raised.value) == text
    assert np.all(x == 1.0)


def test_taps_that_are_not_a_1d_real_array():
    with pytest.raises(ValueError, match=r"taps must be 1-D, not 2-D with shape \(1, 2\)"):
        quenzel.Filter.from_taps([[1.0, 2.0]])
    with pytest.raises(TypeError, match="taps must hold real numbers"):
        quenzel.Filter.from_taps(np.ones(3, dtype=complex))
    with pytest.raises(TypeError, match="channels must be an integer, not str"):
        quenzel.Filter.from_taps([1.0], channels="2")


def test_a_rejection_pickles_with_its_status():
    import pickle

    with pytest.raises(quenzel.RejectedError) as raised:
        quenzel.design(fc1=-1.0)
    again = pickle.loads(pickle.dumps(raised.value))
    assert type(again) is quenzel.RejectedError and isinstance(again, ValueError)
    assert again.status is S.BAD_FC1 and str(again) == str(raised.value)
