# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""quenzel.dask: the library's filters on dask arrays, for signals larger
than one machine holds.

Needs dask (Debian: python3-dask; for a cluster, python3-distributed); the
rest of quenzel does not.
"""

try:
    import dask.array as _da
except ImportError as e:  # pragma: no cover - depends on the installation
    raise ImportError("quenzel.dask needs dask: install python3-dask (Debian) or dask[array]; "
                      "for a cluster also python3-distributed") from e

import numpy as np

from . import _arguments
from ._lfilter import _axis, lfilter as _lfilter
from ._quenzel import Engine

MODES = ("full", "same")


def _filter_piece(block, taps, axis, threads):
    """One output chunk from its input and the len(taps) - 1 samples before it."""
    n = taps.size
    index = [slice(None)] * block.ndim
    index[axis] = slice(0, n - 1)
    before = block[tuple(index)]
    index[axis] = slice(n - 1, None)
    y, _ = _lfilter(taps, block[tuple(index)], axis=axis, zi=before, threads=threads)
    return y


def lfilter(b, X, axis=0, mode="full", *, threads=1):
    """Filter the dask array `X` along `axis` with the FIR taps `b`, lazily.

    Each chunk along `axis` is filtered in a task of its own with the
    ``len(b) - 1`` samples before it (mode "full") or ``len(b) // 2`` on
    each side (mode "same"), so the result is bit for bit
    :func:`quenzel.lfilter` of the whole array, whatever the chunks. The
    tasks carry the taps, not filter objects; chunks shorter than
    ``len(b) - 1`` along `axis` are first merged.

    Parameters
    ----------
    b : array_like
        1-D real taps, converted to float32.
    X : dask.array.Array or array_like
        Real input of one or more dimensions; chunks along the other axes stay
        as they are (each index there is a channel of its own).
    axis : int, default 0
        The axis to filter along.
    mode : {"full", "same"}, default "full"
        "full": ``quenzel.lfilter(b, X, axis)``, the causal output that trails
        the input by ``(len(b) - 1) // 2`` samples. "same": that output
        moved back by ``(len(b) - 1) // 2`` so that it lines up with the
        input, the input continued by silence at the end (as
        ``numpy.convolve(x, b, "same")`` for odd ``len(b)``, in float32).
    threads : int, default 1
        Threads per task (``quenzel.lfilter``'s); a cluster usually runs one
        task per worker thread already.

    Returns
    -------
    dask.array.Array
        float32, the shape and chunks of `X` (after any merging).

    Raises
    ------
    RejectedError, TypeError, ValueError
        As :func:`quenzel.lfilter`, here at once, not when computed.

    Examples
    --------
    >>> import dask.array as da, numpy as np, quenzel, quenzel.dask
    >>> x = da.from_array(np.arange(8.0), chunks=3)
    >>> quenzel.dask.lfilter([0.5, 0.5], x).compute()
    array([0. , 0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5], dtype=float32)
    """
    if not isinstance(mode, str) or mode.lower() not in MODES:
        raise ValueError(f"mode must be 'full' or 'same', not {mode!r}")
    mode = mode.lower()
    threads = _arguments.threads(threads)
    X = _da.asarray(X)
    axis = _axis(axis)
    if X.ndim == 0:
        raise ValueError("X must have at least one dimension to filter along")
    if X.dtype.kind not in "iuf":
        raise TypeError(f"X must hold real numbers (an integer or floating-point dtype), not {X.dtype}")
    if not -X.ndim <= axis < X.ndim:
        raise np.AxisError(axis, X.ndim)
    axis %= X.ndim
    taps = Engine.from_taps(b, 1, False).taps_copy()
    n = taps.size
    length = X.shape[axis]
    if length == 0:
        return X.astype(np.float32)

    # Every chunk but the last at least len(b) - 1 long, so that each task
    # reads its own chunk and the one before.
    chunks = X.chunks[axis]
    if n > 1 and min(chunks[:-1] or (n,)) < n - 1:
        X = X.rechunk({axis: max(n - 1, max(chunks))})
        chunks = X.chunks[axis]

    lead = (n - 1) // 2 if mode == "same" else 0
    padded = _padded(X, axis, n - 1 - lead, lead)
    outputs = []
    start = 0
    for size in chunks:
        # Output j reads padded[j : j + len(b)].
        index = [slice(None)] * X.ndim
        index[axis] = slice(start, start + size + n - 1)
        piece = padded[tuple(index)].rechunk({axis: -1})
        out_chunks = list(piece.chunks)
        out_chunks[axis] = (size,)
        outputs.append(piece.map_blocks(_filter_piece, taps=taps, axis=axis, threads=threads,
                                        dtype=np.float32, chunks=tuple(out_chunks)))
        start += size
    return _da.concatenate(outputs, axis=axis)


def _padded(X, axis, before, after):
    """X with `before` and `after` zeros along axis, chunked as X elsewhere."""
    parts = []
    for count in (before, after):
        shape = list(X.shape)
        shape[axis] = count
        chunks = list(X.chunks)
        chunks[axis] = (count,)
        parts.append(_da.zeros(shape, dtype=X.dtype, chunks=tuple(chunks)) if count else None)
    pieces = [p for p in (parts[0], X, parts[1]) if p is not None]
    return _da.concatenate(pieces, axis=axis) if len(pieces) > 1 else X


__all__ = ["lfilter"]
