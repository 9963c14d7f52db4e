# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""quenzel.Filter and quenzel.design: the engine's filters with Python's
protocols (pickle, copy, ==, repr) and scipy's calling habits."""

import functools

import numpy as np

from . import _arguments
from ._errors import RejectedError, Status, rejected
from ._quenzel import AUTO_FFT_TAPS, DEFAULTS, MIN_ATTENUATION, Engine, status_message
from ._quenzel import design as _design

_DESIGN_PARAMETERS = """
Parameters
----------
type : {{"lowpass", "highpass", "bandpass", "bandstop"}} or int, default "{type}"
    The response, by name (in any case) or as the library's ``FilterType``
    (0 to 3).
fc1 : float, default {fc1}
    First (or only) corner frequency in Hz.
fc2 : float, default {fc2}
    Second corner frequency in Hz; read by the band types only.
df : float, default {df}
    Transition width in Hz; the tap count is estimated from it and the window
    (unless `numtaps` is given).
fs : float, default {fs}
    Sampling frequency in Hz.
window : {{"hamming", "hann", "blackman", "rectangular", "kaiser"}} or int, optional
    The window, by name (in any case) or as the library's ``WindowType`` (0 to
    4). Default "{window}", or "kaiser" when `beta` or `atten` is given.
    The host rule's Kaiser window has ``beta = quenzel.KAISER_BETA`` (6.76).
gain : float, default {gain}
    Linear passband gain.
channels : int, default {channels}
    Interleaved channels per frame. By the host rule, taps times channels may
    not exceed ``quenzel.HISTORY_CAPACITY`` (65536); an explicit design
    (`numtaps`, `beta`, `atten`) may reach ``quenzel.MAX_TAPS_TIMES_CHANNELS``.
numtaps : int, optional
    An explicit odd tap count instead of the host rule's estimate from `df`
    (then `df` is not read), as ``scipy.signal.firwin(numtaps, ...)``.
beta : float, optional
    The Kaiser window's beta, from 0 to ``quenzel.MAX_KAISER_BETA`` (80). Alone,
    the tap count is the host rule's for `df`.
atten : float, optional
    Stopband attenuation in dB (8 or more) to reach within `df`: the tap count
    and beta by Kaiser's formulas, as ``scipy.signal.kaiserord(atten, df / (fs
    / 2))`` gives them (the count then made odd). `numtaps` and `beta`, when
    also given, take precedence.
""".format(**DEFAULTS)

_FLOATS = """
The floats are rounded to float32, the precision of the parameter record.
"""


def _designed(type, fc1, fc2, df, fs, window, gain, channels, numtaps, beta, atten, phase="linear"):
    """The taps and the design the keywords describe, as the library resolves them."""
    if not isinstance(phase, str) or phase.lower() not in ("linear", "minimum"):
        raise ValueError(f"phase must be 'linear' or 'minimum', not {phase!r}")
    if numtaps is not None:
        numtaps = _arguments.integer(numtaps, "numtaps")
    if beta is not None:
        _arguments.real(beta, "beta")
    a = None if atten is None else _arguments.real(atten, "atten")
    status, field, resolved, taps = _design(type, fc1, fc2, df, fs, window, gain, channels, numtaps, beta,
                                            a, phase.lower() == "minimum")
    if status == Status.OK:
        return taps, resolved
    # Options that contradict each other or cannot give a design are the
    # caller's to fix; everything else is the library's verdict on the set.
    # The ValueError carries the library's status, as a RejectedError does.
    option = "atten" if field == "attenuation" else "beta"
    if status == Status.BAD_WINDOW and field in ("beta", "attenuation"):
        raise _option_error(f"{option} designs with the Kaiser window; "
                            f"leave out window={window!r} or pass window='kaiser'", status)
    if status == Status.BAD_ATTENUATION:
        raise _option_error(f"atten={a!r}: Kaiser's formulas hold from {MIN_ATTENUATION:g} dB up; "
                            f"give at least {MIN_ATTENUATION:g}", status)
    if status == Status.BAD_DF and atten is not None and numtaps is None:
        raise _option_error(f"atten needs 0 < df <= fs/2: df is {df!r} Hz, fs {fs!r} Hz", status)
    raise rejected(status_message(status), status)


def _option_error(message, status):
    error = ValueError(message)
    error.status = Status(status)
    return error


def design(type=DEFAULTS["type"], fc1=DEFAULTS["fc1"], fc2=DEFAULTS["fc2"], df=DEFAULTS["df"], fs=DEFAULTS["fs"],
           window=None, gain=DEFAULTS["gain"], channels=DEFAULTS["channels"], *, numtaps=None, beta=None, atten=None, phase="linear"):
    return _designed(type, fc1, fc2, df, fs, window, gain, channels, numtaps, beta, atten, phase)[0]


design.__doc__ = """Design the kernel the library installs for a parameter set.

By the host rule (the default) the taps are bit for bit those that
``fnFiltersSetParameters`` installs in the host library for the same set: the
same single-precision designers run. `numtaps`, `beta` and `atten` choose the
length and the Kaiser stopband explicitly, as the CLI's ``--taps``,
``--beta`` and ``--atten`` do.
""" + _DESIGN_PARAMETERS + """phase : {"linear", "minimum"}, default "linear"
    "minimum": the minimum-phase kernel of the same magnitude response (the
    engine's ``quenzel_minimum_phase``; homomorphic, as
    ``scipy.signal.minimum_phase`` of the kernel convolved with itself): the
    same length, the energy as early as the magnitude allows, so the
    ``(len - 1) // 2`` samples of delay become nearly none and the phase is
    no longer linear. Up to ``quenzel.MAX_MINIMUM_PHASE_TAPS`` taps; about a
    second of design work at 22051.
""" + _FLOATS + """
Returns
-------
numpy.ndarray
    The taps, 1-D float32 of odd length; for the linear phase, symmetric
    about the centre tap at ``(len - 1) // 2``.

Raises
------
RejectedError
    The library rejects the set; ``status`` says why (a :class:`Status`) and
    the message is its text.
TypeError, ValueError
    An argument that cannot be put into the record (an unknown window name, a
    string for a frequency, `beta` with another window, ...). A ValueError of
    options the library refuses (`beta` or `atten` with another window, an
    attenuation below ``MIN_ATTENUATION``, `atten` without a usable `df`) has
    the library's ``status`` too.

Examples
--------
>>> import quenzel
>>> quenzel.design().size
45
>>> h = quenzel.design("bandpass", fc1=300, fc2=3400, df=200, fs=48000, window="kaiser")
>>> quenzel.design(fc1=1000, df=200, fs=48000, atten=90).size
1373
"""


@functools.lru_cache(maxsize=None)
def fft_available():
    """Whether this build has the engine's FFT method (FFTW)."""
    try:
        Engine.from_taps(np.ones(1, dtype=np.float32), 1, True)
    except RejectedError as e:
        if e.status == Status.UNSUPPORTED:
            return False
        raise
    return True


def _resolved_method(method, tap_count):
    m = _arguments.method(method)
    if m == "auto":
        return "fft" if tap_count >= AUTO_FFT_TAPS and fft_available() else "direct"
    return m


def _with_method(engine, method):
    """`engine` itself for the direct form, or an FFT engine of its taps."""
    if method == "direct":
        return engine
    try:
        return Engine.from_taps(engine.taps, engine.channels, True)
    except RejectedError as e:
        if e.status == Status.UNSUPPORTED:
            raise rejected(f"method='fft': this quenzel was built without FFTW, so it has no FFT method; "
                           f"use method='direct' or 'auto', or rebuild with libfftw3-dev. The library "
                           f"says: {e}", e.status) from e
        raise


class Filter:
    __slots__ = ("_engine", "_threads", "_method", "__weakref__")

    def __init__(self, type=DEFAULTS["type"], fc1=DEFAULTS["fc1"], fc2=DEFAULTS["fc2"], df=DEFAULTS["df"],
                 fs=DEFAULTS["fs"], window=None, gain=DEFAULTS["gain"], channels=DEFAULTS["channels"], *, numtaps=None, beta=None, atten=None, threads=1,
                 method="direct"):
        threads = _arguments.threads(threads)
        _arguments.method(method)
        taps, resolved = _designed(type, fc1, fc2, df, fs, window, gain, channels, numtaps, beta, atten)
        self._start(Engine.from_taps(taps, channels, False), _resolved_method(method, resolved["tap_count"]),
                    threads)

    def _start(self, engine, method, threads):
        self._engine = _with_method(engine, method)
        self._method = method
        self._threads = threads
        if threads != 1:
            self._engine.set_threads(threads)

    @classmethod
    def from_taps(cls, taps, channels=1, *, threads=1, method="direct"):
        """A filter of the caller's taps.

        Parameters
        ----------
        taps : array_like
            1-D real taps, converted to float32; ``taps[k]`` multiplies the
            input ``k`` frames back. At least one, all finite.
        channels : int, default 1
            Interleaved channels per frame; taps times channels may not exceed
            ``quenzel.MAX_TAPS_TIMES_CHANNELS`` (16777216).
        threads : int, default 1
            Threads that share each call's outputs (or the FFT's transforms):
            bit for bit the result of one. 0: every core of the process's CPU
            affinity.
        method : {"direct", "fft", "auto"}, default "direct"
            "direct": the exact direct form. "fft": overlap-save FFT
            convolution, fast for long kernels but not bit-exact (a relative
            error about that of the direct sum or less). "auto": "fft" from
            1024 taps up where the build has it, else "direct".

        Returns
        -------
        Filter

        Raises
        ------
        RejectedError
            The library rejects the taps (none, a non-finite one, too many),
            or method="fft" in a build without FFTW (``Status.UNSUPPORTED``).
        TypeError, ValueError
            ``taps`` is not a 1-D array of real numbers; a bad `threads` or
            `method`.
        """
        threads = _arguments.threads(threads)
        m = _arguments.method(method)
        self = cls.__new__(cls)
        if m == "fft":
            self._start(Engine.from_taps(taps, channels, False), "fft", threads)
        else:
            engine = Engine.from_taps(taps, channels, False)
            self._start(engine, _resolved_method(m, engine.tap_count), threads)
        return self

    def process(self, x, out=None):
        """Filter the next frames of the stream.

        Parameters
        ----------
        x : array_like
            1-D (mono, for a one-channel filter) or 2-D ``(frames, channels)``,
            the layout soundfile reads. A float32 C-contiguous array is read
            in place; other real dtypes and layouts are converted to float32
            first. Integers are filtered as the numbers they are, not rescaled
            from a full scale.
        out : numpy.ndarray, optional
            Where to write the result: float32, C-contiguous, writeable, the
            shape of ``x``. ``out=x`` filters in place.

        Returns
        -------
        numpy.ndarray
            float32, the shape of ``x`` (``out`` when given).

        Raises
        ------
        TypeError
            ``x`` is not real (complex, bool, object, text) or ``out`` is not
            a float32 array.
        ValueError
            ``x`` has the wrong number of dimensions or channels, or ``out``
            the wrong shape or layout.
        RuntimeError
            Another thread is using this filter.
        KeyboardInterrupt
            Ctrl-C during a long call (answered within some hundredths of a
            second); the stream has then advanced by an unknown part of ``x``:
            :meth:`reset` or :meth:`prime` before using the filter again.

        Notes
        -----
        The GIL is released while the frames are filtered.
        """
        return self._engine.process(x, out)

    def reset(self):
        """Silence the history: the next frames start a new stream."""
        self._engine.reset()

    def prime(self, x):
        """Set the history as if `x` had just been filtered, computing nothing.

        `x` is laid out as for :meth:`process`; frames before it, when it has
        fewer than ``len(taps) - 1``, are silence. ``f.prime(g.history)``
        continues ``g``'s stream on ``f`` bit for bit (for the FFT method, to
        its accuracy).
        """
        self._engine.prime(x)

    @property
    def history(self):
        """The stream state: the last ``len(taps) - 1`` input frames, oldest
        first, as float32 (1-D for one channel, else ``(frames, channels)``);
        zeros after a reset or before any input. A copy."""
        h = self._engine.history()
        return h[:, 0].copy() if self._engine.channels == 1 else h

    @property
    def taps(self):
        """The kernel, a read-only 1-D float32 array."""
        return self._engine.taps

    @property
    def latency(self):
        """Frames the output trails the input by: ``(len(taps) - 1) // 2``."""
        return self._engine.latency

    @property
    def channels(self):
        """Interleaved channels per frame."""
        return self._engine.channels

    @property
    def threads(self):
        """Threads each call uses: 1, or the pool's size (for threads=0, the
        cores of the process's affinity)."""
        return self._engine.threads

    @property
    def method(self):
        """"direct" or "fft": how the kernel is applied ("auto" resolved)."""
        return self._method

    def __reduce__(self):
        # The requested thread count, so that 0 means every core wherever it
        # is unpickled; the history, so that the stream continues.
        return (_restored, (self._engine.taps_copy(), self.channels, self._threads, self._method,
                            self._engine.history()))

    def __eq__(self, other):
        if not isinstance(other, Filter):
            return NotImplemented
        return (self.channels == other.channels and _same_bits(self.taps, other.taps)
                and _same_bits(self._engine.history(), other._engine.history()))

    __hash__ = None  # the history changes with every call

    def __repr__(self):
        n, c = self._engine.tap_count, self.channels
        return (f"<quenzel.Filter: {n} taps, {c} channel{'s' if c != 1 else ''}, latency {self.latency}, "
                f"method {self._method!r}, threads {self.threads}>")


Filter.__module__ = "quenzel"
Filter.__doc__ = """A streaming FIR filter with its own kernel and history.

Each call to :meth:`process` continues the stream where the previous one
ended, so chunks of any length give the same bits as one call over the whole
signal. The direct form's output is that of the plain single-precision loop
``y[j] = sum(h[k] * x[j - k])``, each product and sum rounded to float32, and
trails the input by :attr:`latency` frames, whatever the thread count.

Filters are independent: threads may each use their own at the same time
(the GIL is released while filtering). One filter used by two threads at once
raises ``RuntimeError``. A filter pickles, copies and deep-copies with its
taps, channels, threads, method and history: the copy continues the stream
bit for bit. ``==`` compares taps, channels and history.
""" + _DESIGN_PARAMETERS + """threads : int, default 1
    Threads that share each call's outputs, bit for bit the result of one
    (offline work: a filter with threads is not real-time safe). 0: every core
    of the process's CPU affinity.
method : {"direct", "fft", "auto"}, default "direct"
    As for :meth:`from_taps`.
""" + _FLOATS + """
Raises
------
RejectedError
    The library rejects the set; ``status`` says why.

See Also
--------
design : the same kernel as an array.
Filter.from_taps : a filter of your own taps.

Examples
--------
>>> import numpy as np, quenzel
>>> f = quenzel.Filter("highpass", fc1=100, df=50, fs=48000, window="hann", channels=2)
>>> stereo = np.zeros((48000, 2), dtype=np.float32)
>>> y = f.process(stereo[:1000])
>>> y = f.process(stereo[1000:])   # continues the stream
"""


def _same_bits(a, b):
    a, b = np.asarray(a), np.asarray(b)
    return a.shape == b.shape and np.array_equal(a.view(np.uint32), b.view(np.uint32))


def _restored(taps, channels, threads, method, history):
    f = Filter.__new__(Filter)
    f._start(Engine.from_taps(taps, channels, False), method, threads)
    f._engine.prime(history)
    return f


_restored.__module__ = "quenzel._filter"
