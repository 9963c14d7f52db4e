"""Quenzel's bit-exact FIR filters for numpy.

The library's own single-precision designers and filtering loop, compiled
into this package: :func:`design` returns the very taps the C library
installs, :class:`Filter` streams float32 frames with the same output bits
however the signal is cut into chunks, and :func:`lfilter` is the FIR case of
``scipy.signal.lfilter`` computed by the library.

Examples
--------
>>> import numpy as np, quenzel
>>> quenzel.design().size
45
>>> f = quenzel.Filter("lowpass", fc1=1000, df=500, fs=48000, window="hamming")
>>> y = f.process(np.random.default_rng(0).standard_normal(4800).astype(np.float32))
"""

from ._quenzel import MAX_TAPS_TIMES_CHANNELS, Filter, RejectedError, __version__, design
from ._lfilter import lfilter

__all__ = ["Filter", "RejectedError", "design", "lfilter", "MAX_TAPS_TIMES_CHANNELS", "__version__"]
