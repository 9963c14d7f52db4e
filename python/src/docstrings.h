// The compiled module's docstrings, numpy style.
#pragma once

namespace quenzel::python::doc {

inline constexpr const char* Module = R"(Bit-exact FIR filters of the Quenzel library.

The compiled part of the ``quenzel`` package: the library's own designers and
filtering loop, linked into this module. Import ``quenzel`` instead.
)";

inline constexpr const char* RejectedError = R"(A parameter set or tap array the library refuses.

A subclass of ``ValueError``. The message is the library's own text, the one
the host library records when ``fnFiltersSetParameters`` rejects the same set:
the first failing check, for example ``"Wrong first corner frequency (Fc1)
specified. ..."``.
)";

// The keywords design() and Filter() share.
inline constexpr const char* DesignParameters = R"(
Parameters
----------
type : {"lowpass", "highpass", "bandpass", "bandstop"} or int, default "lowpass"
    The response, by name or as the library's ``FilterType`` (0 to 3).
fc1 : float, default 3000.0
    First (or only) corner frequency in Hz.
fc2 : float, default 0.0
    Second corner frequency in Hz; read by the band types only.
df : float, default 2000.0
    Transition width in Hz; the tap count is estimated from it and the window.
fs : float, default 44100.0
    Sampling frequency in Hz.
window : {"hamming", "hann", "blackman", "rectangular", "kaiser"} or int, default "rectangular"
    The window, by name or as the library's ``WindowType`` (0 to 4). The
    Kaiser window has beta = 6.76.
gain : float, default 1.0
    Linear passband gain.
channels : int, default 1
    Interleaved channels per frame. Taps times channels may not exceed 65536.

The floats are rounded to float32, the precision of the library's parameter
record.
)";

inline constexpr const char* DesignSummary =
    R"(Design the kernel the library installs for a parameter set.

The taps are bit for bit those that ``fnFiltersSetParameters`` installs in
the host library for the same set: the same single-precision designers run.
)";

inline constexpr const char* DesignDetails = R"(
Returns
-------
numpy.ndarray
    The taps, 1-D float32 of odd length, centre tap at ``(len - 1) // 2``.

Raises
------
RejectedError
    The library rejects the set; the message is its text.
TypeError, ValueError
    An argument that cannot be put into the record (an unknown window name, a
    string for a frequency, ...).

Examples
--------
>>> import quenzel
>>> quenzel.design().size
45
>>> h = quenzel.design("bandpass", fc1=300, fc2=3400, df=200, fs=48000, window="kaiser")
)";

inline constexpr const char* FilterSummary =
    R"(A streaming FIR filter with its own kernel and history.

Each call to :meth:`process` continues the stream where the previous one
ended, so chunks of any length give the same bits as one call over the whole
signal. The output is that of the plain single-precision loop
``y[j] = sum(h[k] * x[j - k])``, each product and sum rounded to float32, and
trails the input by :attr:`latency` frames.

Filters are independent: threads may each use their own at the same time
(the GIL is released while filtering). One filter used by two threads at once
raises ``RuntimeError``.
)";

inline constexpr const char* FilterDetails = R"(
Raises
------
RejectedError
    The library rejects the set; the message is its text.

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
)";

inline constexpr const char* FromTaps = R"(A filter of the caller's taps.

Parameters
----------
taps : array_like
    1-D real taps, converted to float32; ``taps[k]`` multiplies the input
    ``k`` frames back. At least one, all finite.
channels : int, default 1
    Interleaved channels per frame; taps times channels may not exceed
    16777216.

Returns
-------
Filter

Raises
------
RejectedError
    The library rejects the taps (none, a non-finite one, too many); the
    message is its text.
TypeError, ValueError
    ``taps`` is not a 1-D array of real numbers.
)";

inline constexpr const char* Process = R"(Filter the next frames of the stream.

Parameters
----------
x : array_like
    1-D (mono, for a one-channel filter) or 2-D ``(frames, channels)``, the
    layout soundfile reads. A float32 C-contiguous array is read in place;
    other real dtypes and layouts are converted to float32 first.
out : numpy.ndarray, optional
    Where to write the result: float32, C-contiguous, writeable, the shape of
    ``x``. ``out=x`` filters in place.

Returns
-------
numpy.ndarray
    float32, the shape of ``x`` (``out`` when given).

Raises
------
TypeError
    ``x`` is not real (complex, bool, object, text) or ``out`` is not a
    float32 array.
ValueError
    ``x`` has the wrong number of dimensions or channels, or ``out`` the
    wrong shape or layout.
RuntimeError
    Another thread is using this filter.

Notes
-----
The GIL is released while the frames are filtered.
)";

inline constexpr const char* Reset = R"(Silence the history: the next frames start a new stream.)";

inline constexpr const char* Taps = R"(The kernel, a read-only 1-D float32 array.)";

inline constexpr const char* Latency =
    R"(Frames the output trails the input by: ``(len(taps) - 1) // 2``.)";

inline constexpr const char* Channels = R"(Interleaved channels per frame.)";

}  // namespace quenzel::python::doc
