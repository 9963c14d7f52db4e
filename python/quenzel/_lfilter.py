# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""The FIR case of scipy.signal.lfilter, computed by the library."""

import operator
import threading

import numpy as np

from . import _arguments
from ._filter import Filter, _resolved_method
from ._quenzel import MAX_TAPS_TIMES_CHANNELS, Engine


def _axis(axis):
    """The axis as an int; scipy's lfilter(b, a, x) order gets its own message."""
    if isinstance(axis, (list, tuple, np.ndarray)) or (hasattr(axis, "__array__") and np.ndim(axis) > 0):
        raise TypeError(
            "quenzel.lfilter(b, x, axis=-1, zi=None) filters with the FIR taps b alone and takes no "
            "denominator a: it was called in scipy.signal.lfilter's (b, a, x) order. For "
            "scipy.signal.lfilter(b, [1.0], x) write quenzel.lfilter(b, x)")
    if isinstance(axis, bool) or not hasattr(type(axis), "__index__"):
        raise TypeError(f"axis must be an integer, not {type(axis).__name__}")
    return operator.index(axis)


# The last filter with threads of its own that this thread used: a pool
# costs more to start (1-2 ms) than a small call takes, and a stream of
# calls with the same taps (a Dask worker's chunks) reuses it.
_kept = threading.local()


def _filter_for(taps, channels, threads, method):
    """A filter of `taps` at a silent start: with threads, the kept one where
    it matches."""
    if threads == 1:
        return Filter.from_taps(taps, channels=channels, method=method)
    key = (channels, threads, method, taps.size)
    kept = getattr(_kept, "filter", None)
    if kept is not None and kept[0] == key and np.array_equal(kept[1].taps.view(np.uint32), taps.view(np.uint32)):
        kept[1].reset()
        return kept[1]
    f = Filter.from_taps(taps, channels=channels, threads=threads, method=method)
    _kept.filter = (key, f)
    return f


def lfilter(b, x, axis=-1, zi=None, *, threads=1, method="direct"):
    """Filter `x` along one axis with the FIR taps `b`, in float32.

    The FIR case of ``scipy.signal.lfilter(b, [1.0], x, axis, zi)``:
    ``y[n] = sum(b[k] * x[n - k])``, computed by the library's loop in single
    precision, each product and sum rounded to float32.

    Parameters
    ----------
    b : array_like
        1-D real taps, converted to float32.
    x : array_like
        Real input of any number of dimensions (at least one), converted to
        float32. Integers are filtered as the numbers they are, not rescaled.
    axis : int, default -1
        The axis to filter along; every other index is a channel of its own.
    zi : array_like, optional
        The stream state to start from, shaped as scipy's: `x`'s shape with
        ``len(b) - 1`` along `axis`. It is the last ``len(b) - 1`` input
        samples before `x`, oldest first (zeros are a silent start, as in
        scipy); not the transposed direct form's state, so a state from
        ``scipy.signal.lfilter_zi`` does not carry over. Then the result is
        ``(y, zf)``: `zf` fed back as `zi` with the next block continues the
        stream bit for bit.
    threads : int, default 1
        Threads that share the work, bit for bit the result of one; 0, or
        more than the cores of the process's CPU affinity: that many cores.
        The pool is kept for this thread's next call with the same taps.
    method : {"direct", "fft", "auto"}, default "direct"
        As for :meth:`Filter.from_taps`: "fft" is fast for long kernels but
        not bit-exact, and a NaN or infinity spreads over many outputs
        around it (docs/python.md).

    Returns
    -------
    y : numpy.ndarray
        float32, the shape of `x`, C-contiguous.
    zf : numpy.ndarray
        Only when `zi` is given: float32, the shape of `zi`, the state after
        `x`.

    Raises
    ------
    RejectedError
        The library rejects `b` (empty, a non-finite tap, too many taps).
    TypeError
        `b`, `x` or `zi` is not real; `axis` is not an integer, or the call
        is in scipy's ``(b, a, x)`` order.
    ValueError
        `b` is not 1-D, `x` is 0-D or `zi` has the wrong shape;
        ``numpy.AxisError`` (a ValueError) for an axis `x` does not have.

    See Also
    --------
    Filter.from_taps : the same filter kept between chunks.
    quenzel.dask.lfilter : the same on a dask array, on a cluster.

    Examples
    --------
    >>> import numpy as np, quenzel
    >>> quenzel.lfilter([0.5, 0.5], np.array([1.0, 0.0, 0.0]))
    array([0.5, 0.5, 0. ], dtype=float32)
    >>> y, zf = quenzel.lfilter([0.5, 0.5], [1.0, 2.0], zi=[0.0])
    >>> quenzel.lfilter([0.5, 0.5], [3.0], zi=zf)
    (array([2.5], dtype=float32), array([3.], dtype=float32))
    """
    axis = _axis(axis)
    threads = _arguments.threads(threads)
    method = _arguments.method(method)
    x = np.asarray(x)
    if x.ndim == 0:
        raise ValueError("x must have at least one dimension to filter along")
    if x.dtype.kind not in "iuf":
        raise TypeError(f"x must hold real numbers (an integer or floating-point dtype), not {x.dtype}")
    # Validates b with the library's own rules, also when x is empty.
    taps = Engine.from_taps(b, 1, False).taps_copy()
    method = _resolved_method(method, taps.size)

    frames_last = np.moveaxis(x, axis, 0)  # raises AxisError for a bad axis
    frames = frames_last.shape[0]
    channels = int(np.prod(frames_last.shape[1:], dtype=np.int64))
    state = None
    if zi is not None:
        state = _state(zi, taps.size, frames_last.shape, axis, x.ndim)
    y = np.zeros((frames, channels), dtype=np.float32)
    if frames > 0 and channels > 0:
        # Interleaved frames: each index of the other axes is one channel.
        interleaved = frames_last.reshape(frames, channels)
        # One engine filter holds taps x channels samples of history at most.
        group = max(1, MAX_TAPS_TIMES_CHANNELS // taps.size)
        for first in range(0, channels, group):
            last = min(channels, first + group)
            f = _filter_for(taps, last - first, threads, method)
            if state is not None:
                f.prime(np.ascontiguousarray(state[:, first:last]))
            block = np.ascontiguousarray(interleaved[:, first:last], dtype=np.float32)
            if last - first == channels:
                f.process(block, out=y)
            else:
                y[:, first:last] = f.process(block)
    y = np.ascontiguousarray(np.moveaxis(y.reshape(frames_last.shape), 0, axis))
    if state is None:
        return y
    # The state after x: its last len(b) - 1 input frames, the ones before
    # it where x is shorter.
    both = np.concatenate([state, frames_last.reshape(frames, channels).astype(np.float32)])
    zf = both[both.shape[0] - (taps.size - 1):]
    return y, np.ascontiguousarray(np.moveaxis(zf.reshape((taps.size - 1,) + frames_last.shape[1:]), 0, axis))


def _state(zi, tap_count, frames_last_shape, axis, ndim):
    """zi as (taps - 1, channels) float32, after checking its shape."""
    zi = np.asarray(zi)
    if zi.dtype.kind not in "iuf":
        raise TypeError(f"zi must hold real numbers (an integer or floating-point dtype), not {zi.dtype}")
    expected = (tap_count - 1,) + frames_last_shape[1:]
    moved = np.moveaxis(zi, axis, 0) if zi.ndim == ndim else zi
    if zi.ndim != ndim or moved.shape != expected:
        shape = list(frames_last_shape)
        shape[0] = tap_count - 1
        want = tuple(np.moveaxis(np.empty(shape, dtype=np.uint8), 0, axis).shape)
        raise ValueError(f"zi has shape {zi.shape} but must have {want}: x's shape with len(b) - 1 = "
                         f"{tap_count - 1} along axis {axis}")
    channels = int(np.prod(frames_last_shape[1:], dtype=np.int64))
    return np.ascontiguousarray(moved.reshape(tap_count - 1, channels), dtype=np.float32)
