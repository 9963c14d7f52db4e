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

import itertools
import warnings

import numpy as np
from dask.base import tokenize as _tokenize
from dask.highlevelgraph import HighLevelGraph

from . import _arguments
from ._filter import _resolved_method
from ._lfilter import _axis, lfilter as _lfilter
from ._quenzel import Engine

MODES = ("full", "same")


def _filter_chunk(taps, axis, before, lead, threads, method, previous, block, following):
    """One output chunk: `block` with the `before` samples ahead of it (from
    the chunk before, or silence) and the `lead` after it (from the chunk
    after, then silence), filtered with the first len(taps) - 1 of them as
    the stream's history."""
    def part(a, first, last):
        index = [slice(None)] * a.ndim
        index[axis] = slice(first, last)
        return a[tuple(index)]

    def zeros(count):
        shape = list(block.shape)
        shape[axis] = count
        return np.zeros(shape, dtype=block.dtype)

    pieces = []
    if before:
        pieces.append(part(previous, previous.shape[axis] - before, None) if previous is not None
                      else zeros(before))
    pieces.append(block)
    if lead:
        tail = part(following, 0, lead) if following is not None else zeros(0)
        pieces += [tail, zeros(lead - tail.shape[axis])]
    span = np.concatenate(pieces, axis=axis) if len(pieces) > 1 else block
    n = taps.size
    if n == 1:
        return _lfilter(taps, span, axis=axis, threads=threads, method=method)
    y, _ = _lfilter(taps, part(span, n - 1, None), axis=axis, zi=part(span, 0, n - 1), threads=threads,
                    method=method)
    return y


def _default_axis(X, n):
    """Axis 0, with a FutureWarning where axis -1 (quenzel.lfilter's and
    scipy's default, and this one's to come) would filter differently."""
    if X.ndim > 1 and n > 1:
        warnings.warn("quenzel.dask.lfilter without axis= filters along axis 0; a later version will "
                      "filter along the last axis (axis=-1), as quenzel.lfilter and scipy.signal.lfilter "
                      "do. Pass axis=0 to keep this result, or axis=-1 for theirs.", FutureWarning,
                      stacklevel=3)
    return 0


def lfilter(b, X, axis=None, mode="full", *, threads=1, method="direct"):
    """Filter the dask array `X` along `axis` with the FIR taps `b`, lazily.

    Each chunk along `axis` is filtered in one task that reads it and its
    neighbours' edges: the ``len(b) - 1`` samples before it (mode "full") or
    ``len(b) // 2`` on each side (mode "same"). With the direct form the
    result is bit for bit :func:`quenzel.lfilter` of the whole array,
    whatever the chunks. The graph holds the taps once and no filter
    objects; chunks shorter than ``len(b) - 1`` along `axis` are first
    merged.

    Parameters
    ----------
    b : array_like
        1-D real taps, converted to float32.
    X : dask.array.Array or array_like
        Real input of one or more dimensions; chunks along the other axes stay
        as they are (each index there is a channel of its own).
    axis : int, optional
        The axis to filter along. Not given, it is 0 for now; where `X` has
        more than one dimension that raises a FutureWarning, since a later
        version will take -1 (the last axis), as :func:`quenzel.lfilter` and
        ``scipy.signal.lfilter`` do.
    mode : {"full", "same"}, default "full"
        "full": ``quenzel.lfilter(b, X, axis)``, the causal output that trails
        the input by ``(len(b) - 1) // 2`` samples. "same": that output
        moved back by ``(len(b) - 1) // 2`` so that it lines up with the
        input, the input continued by silence at the end (as
        ``numpy.convolve(x, b, "same")`` for odd ``len(b)``, in float32).
    threads : int, default 1
        Threads per task (``quenzel.lfilter``'s); a cluster usually runs one
        task per worker thread already.
    method : {"direct", "fft", "auto"}, default "direct"
        As for :func:`quenzel.lfilter`, chosen once for every task. "fft" is
        not bit-exact, and its result may differ in the last bits from
        ``quenzel.lfilter(method="fft")`` of the whole array; a NaN or an
        infinity in the input spreads further than in the direct form (see
        docs/python.md).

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
    method = _arguments.method(method)
    X = _da.asarray(X)
    if axis is not None:
        axis = _axis(axis)
    if X.ndim == 0:
        raise ValueError("X must have at least one dimension to filter along")
    if X.dtype.kind not in "iuf":
        raise TypeError(f"X must hold real numbers (an integer or floating-point dtype), not {X.dtype}")
    taps = Engine.from_taps(b, 1, False).taps_copy()
    n = taps.size
    method = _resolved_method(method, n)
    if axis is None:
        axis = _default_axis(X, n)
    if not -X.ndim <= axis < X.ndim:
        raise np.AxisError(axis, X.ndim)
    axis %= X.ndim
    length = X.shape[axis]
    if length == 0:
        return X.astype(np.float32)

    # Every chunk but the last at least len(b) - 1 long, so that each task
    # reads its own chunk and the edges of its two neighbours.
    chunks = X.chunks[axis]
    if n > 1 and min(chunks[:-1] or (n,)) < n - 1:
        X = X.rechunk({axis: max(n - 1, max(chunks))})

    lead = (n - 1) // 2 if mode == "same" else 0
    before = n - 1 - lead
    token = _tokenize(X, taps, axis, mode, threads, method)
    name = f"quenzel-lfilter-{token}"
    taps_key = f"quenzel-taps-{token}"
    # One layer, one task per chunk: each output chunk from its input chunk
    # and the ones on either side along `axis`. Built line by line along
    # `axis` (each input key once), as cheap as dask's own graphs.
    layer = {taps_key: taps}
    blocks = X.numblocks[axis]
    call = (_filter_chunk, taps_key, axis, before, lead, threads, method)
    others = [range(count) for d, count in enumerate(X.numblocks) if d != axis]
    for other in itertools.product(*others):
        head, tail = other[:axis], other[axis:]
        inputs = [(X.name, *head, i, *tail) for i in range(blocks)]
        previous = [None] + inputs[:-1] if before else [None] * blocks
        following = inputs[1:] + [None] if lead else [None] * blocks
        for i, key, p, f in zip(range(blocks), inputs, previous, following):
            layer[(name, *head, i, *tail)] = (*call, p, key, f)
    graph = HighLevelGraph.from_collections(name, layer, dependencies=[X])
    return _da.Array(graph, name, chunks=X.chunks, dtype=np.float32,
                     meta=np.empty((0,) * X.ndim, dtype=np.float32))


__all__ = ["lfilter"]
