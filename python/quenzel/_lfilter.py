"""The FIR case of scipy.signal.lfilter, computed by the library."""

import numpy as np

from ._quenzel import MAX_TAPS_TIMES_CHANNELS, Filter


def lfilter(b, x, axis=-1):
    """Filter `x` along one axis with the FIR taps `b`, in float32.

    The FIR case of ``scipy.signal.lfilter(b, [1.0], x, axis)``:
    ``y[n] = sum(b[k] * x[n - k])`` from a silent start, computed by the
    library's loop in single precision, each product and sum rounded to
    float32.

    Parameters
    ----------
    b : array_like
        1-D real taps, converted to float32.
    x : array_like
        Real input of any number of dimensions (at least one), converted to
        float32.
    axis : int, default -1
        The axis to filter along; every other index is a channel of its own.

    Returns
    -------
    numpy.ndarray
        float32, the shape of `x`, C-contiguous.

    Raises
    ------
    RejectedError
        The library rejects `b` (empty, a non-finite tap, too many taps).
    TypeError
        `b` or `x` is not real (complex, bool, object, text).
    ValueError
        `b` is not 1-D or `x` is 0-D; ``numpy.AxisError`` (a ValueError) for
        an axis `x` does not have.

    See Also
    --------
    Filter.from_taps : the same filter kept between chunks.

    Examples
    --------
    >>> import numpy as np, quenzel
    >>> quenzel.lfilter([0.5, 0.5], np.array([1.0, 0.0, 0.0]))
    array([0.5, 0.5, 0. ], dtype=float32)
    """
    x = np.asarray(x)
    if x.ndim == 0:
        raise ValueError("x must have at least one dimension to filter along")
    if x.dtype.kind not in "iuf":
        raise TypeError(f"x must hold real numbers (an integer or floating-point dtype), not {x.dtype}")
    # Validates b with the library's own rules, also when x is empty.
    probe = Filter.from_taps(b)
    taps = probe.taps

    frames_last = np.moveaxis(x, axis, 0)  # raises AxisError for a bad axis
    frames = frames_last.shape[0]
    channels = int(np.prod(frames_last.shape[1:], dtype=np.int64))
    y = np.zeros((frames, channels), dtype=np.float32)
    if frames > 0 and channels > 0:
        # Interleaved frames: each index of the other axes is one channel.
        interleaved = frames_last.reshape(frames, channels)
        # One engine filter holds taps x channels samples of history at most.
        group = max(1, MAX_TAPS_TIMES_CHANNELS // taps.size)
        for first in range(0, channels, group):
            last = min(channels, first + group)
            block = np.ascontiguousarray(interleaved[:, first:last], dtype=np.float32)
            if last - first == channels:
                Filter.from_taps(taps, channels=channels).process(block, out=y)
            else:
                y[:, first:last] = Filter.from_taps(taps, channels=last - first).process(block)
    return np.ascontiguousarray(np.moveaxis(y.reshape(frames_last.shape), 0, axis))
