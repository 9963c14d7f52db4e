# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Type stubs of the quenzel package.
import enum
from typing import Literal, Optional, SupportsFloat, SupportsIndex, Tuple, Union, overload

import numpy as np
import numpy.typing as npt

from ._quenzel import DEFAULTS as DEFAULTS
from ._quenzel import HISTORY_CAPACITY as HISTORY_CAPACITY
from ._quenzel import KAISER_BETA as KAISER_BETA
from ._quenzel import MAX_KAISER_BETA as MAX_KAISER_BETA
from ._quenzel import MAX_MINIMUM_PHASE_TAPS as MAX_MINIMUM_PHASE_TAPS
from ._quenzel import MAX_TAPS_TIMES_CHANNELS as MAX_TAPS_TIMES_CHANNELS
from ._quenzel import MIN_DF as MIN_DF
from ._quenzel import TYPE_NAMES as TYPE_NAMES
from ._quenzel import WINDOW_NAMES as WINDOW_NAMES
from ._quenzel import RejectedError as RejectedError
from ._quenzel import __version__ as __version__

__all__ = [
    "Filter", "RejectedError", "Status", "design", "lfilter", "fft_available",
    "MAX_TAPS_TIMES_CHANNELS", "HISTORY_CAPACITY", "KAISER_BETA", "MAX_KAISER_BETA", "MAX_MINIMUM_PHASE_TAPS", "MIN_DF",
    "TYPE_NAMES", "WINDOW_NAMES", "DEFAULTS", "__version__",
]

# The keywords' defaults are the library's load-time set, DEFAULTS.
# The names are compared without regard to case, so any str is accepted; the
# literals are there for completion.
FilterTypeName = Union[Literal["lowpass", "highpass", "bandpass", "bandstop"], str]
WindowName = Union[Literal["hamming", "hann", "blackman", "rectangular", "kaiser"], str]
MethodName = Union[Literal["direct", "fft", "auto"], str]

class Status(enum.IntEnum):
    OK: int
    BAD_FC1: int
    BAD_FC2: int
    BAD_DF: int
    BAD_TYPE: int
    BAD_FS: int
    BAD_GAIN: int
    BAD_WINDOW: int
    BAD_CHANNELS: int
    TOO_LONG: int
    NOT_NORMALISABLE: int
    BAD_TAPS: int
    BAD_BETA: int
    BAD_ARGUMENT: int
    NO_MEMORY: int
    UNSUPPORTED: int

def design(
    type: Union[FilterTypeName, SupportsIndex] = ...,
    fc1: SupportsFloat = ...,
    fc2: SupportsFloat = ...,
    df: SupportsFloat = ...,
    fs: SupportsFloat = ...,
    window: Union[WindowName, SupportsIndex, None] = None,
    gain: SupportsFloat = ...,
    channels: SupportsIndex = ...,
    *,
    numtaps: Optional[SupportsIndex] = None,
    beta: Optional[SupportsFloat] = None,
    atten: Optional[SupportsFloat] = None,
    phase: Union[Literal["linear", "minimum"], str] = "linear",
) -> npt.NDArray[np.float32]: ...

def fft_available() -> bool: ...

class Filter:
    def __init__(
        self,
        type: Union[FilterTypeName, SupportsIndex] = ...,
        fc1: SupportsFloat = ...,
        fc2: SupportsFloat = ...,
        df: SupportsFloat = ...,
        fs: SupportsFloat = ...,
        window: Union[WindowName, SupportsIndex, None] = None,
        gain: SupportsFloat = ...,
        channels: SupportsIndex = ...,
        *,
        numtaps: Optional[SupportsIndex] = None,
        beta: Optional[SupportsFloat] = None,
        atten: Optional[SupportsFloat] = None,
        threads: SupportsIndex = 1,
        method: MethodName = "direct",
    ) -> None: ...
    @classmethod
    def from_taps(
        cls, taps: npt.ArrayLike, channels: SupportsIndex = 1, *, threads: SupportsIndex = 1,
        method: MethodName = "direct",
    ) -> Filter: ...
    def process(
        self, x: npt.ArrayLike, out: Optional[npt.NDArray[np.float32]] = None
    ) -> npt.NDArray[np.float32]: ...
    def reset(self) -> None: ...
    def prime(self, x: npt.ArrayLike) -> None: ...
    @property
    def history(self) -> npt.NDArray[np.float32]: ...
    @property
    def taps(self) -> npt.NDArray[np.float32]: ...
    @property
    def latency(self) -> int: ...
    @property
    def channels(self) -> int: ...
    @property
    def threads(self) -> int: ...
    @property
    def method(self) -> str: ...
    def __eq__(self, other: object) -> bool: ...

@overload
def lfilter(
    b: npt.ArrayLike, x: npt.ArrayLike, axis: SupportsIndex = -1, zi: None = None, *,
    threads: SupportsIndex = 1, method: MethodName = "direct",
) -> npt.NDArray[np.float32]: ...
@overload
def lfilter(
    b: npt.ArrayLike, x: npt.ArrayLike, axis: SupportsIndex, zi: npt.ArrayLike, *,
    threads: SupportsIndex = 1, method: MethodName = "direct",
) -> Tuple[npt.NDArray[np.float32], npt.NDArray[np.float32]]: ...
@overload
def lfilter(
    b: npt.ArrayLike, x: npt.ArrayLike, *, zi: npt.ArrayLike,
    threads: SupportsIndex = 1, method: MethodName = "direct",
) -> Tuple[npt.NDArray[np.float32], npt.NDArray[np.float32]]: ...
