# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Type stubs of the compiled module quenzel._quenzel (the engine handle
# behind quenzel.Filter).
from typing import Any, Dict, Optional, SupportsFloat, SupportsIndex, Tuple, Union

import numpy as np
import numpy.typing as npt

from . import Status

__version__: str
MAX_TAPS_TIMES_CHANNELS: int
HISTORY_CAPACITY: int
KAISER_BETA: float
MAX_KAISER_BETA: float
MIN_DF: float
MAX_MINIMUM_PHASE_TAPS: int
MIN_ATTENUATION: float
AUTO_FFT_TAPS: int
STATUS_CODES: Dict[str, int]
TYPE_NAMES: Tuple[str, ...]
WINDOW_NAMES: Tuple[str, ...]
DEFAULTS: Dict[str, Union[str, float, int]]

def minimum_phase(taps: npt.ArrayLike) -> npt.NDArray[np.float32]: ...
def status_message(status: int) -> str: ...

class RejectedError(ValueError):
    status: Status

_Name = Union[str, SupportsIndex]

def design(type: _Name, fc1: SupportsFloat, fc2: SupportsFloat, df: SupportsFloat, fs: SupportsFloat,
           window: Optional[_Name], gain: SupportsFloat, channels: SupportsIndex, numtaps: Optional[SupportsIndex],
           beta: Optional[SupportsFloat], atten: Optional[float],
           minimum_phase: bool) -> Tuple[int, str, Dict[str, Any], Optional[npt.NDArray[np.float32]]]: ...

class Engine:
    @staticmethod
    def from_taps(taps: npt.ArrayLike, channels: SupportsIndex, fft: bool) -> Engine: ...
    def process(self, x: npt.ArrayLike, out: Union[npt.NDArray[np.float32], None] = None) -> npt.NDArray[np.float32]: ...
    def reset(self) -> None: ...
    def prime(self, x: npt.ArrayLike) -> None: ...
    def history(self) -> npt.NDArray[np.float32]: ...
    def set_threads(self, threads: int) -> None: ...
    def taps_copy(self) -> npt.NDArray[np.float32]: ...
    @property
    def taps(self) -> npt.NDArray[np.float32]: ...
    @property
    def tap_count(self) -> int: ...
    @property
    def latency(self) -> int: ...
    @property
    def channels(self) -> int: ...
    @property
    def threads(self) -> int: ...
    @property
    def fft(self) -> bool: ...
