# Type stubs of the compiled module quenzel._quenzel.
from typing import Literal, SupportsFloat, SupportsIndex, Union

import numpy as np
import numpy.typing as npt

FilterTypeName = Literal["lowpass", "highpass", "bandpass", "bandstop"]
WindowName = Literal["hamming", "hann", "blackman", "rectangular", "kaiser"]

__version__: str
MAX_TAPS_TIMES_CHANNELS: int

class RejectedError(ValueError): ...

def design(
    type: Union[FilterTypeName, SupportsIndex] = "lowpass",
    fc1: SupportsFloat = 3000.0,
    fc2: SupportsFloat = 0.0,
    df: SupportsFloat = 2000.0,
    fs: SupportsFloat = 44100.0,
    window: Union[WindowName, SupportsIndex] = "rectangular",
    gain: SupportsFloat = 1.0,
    channels: SupportsIndex = 1,
) -> npt.NDArray[np.float32]: ...

class Filter:
    def __init__(
        self,
        type: Union[FilterTypeName, SupportsIndex] = "lowpass",
        fc1: SupportsFloat = 3000.0,
        fc2: SupportsFloat = 0.0,
        df: SupportsFloat = 2000.0,
        fs: SupportsFloat = 44100.0,
        window: Union[WindowName, SupportsIndex] = "rectangular",
        gain: SupportsFloat = 1.0,
        channels: SupportsIndex = 1,
    ) -> None: ...
    @staticmethod
    def from_taps(taps: npt.ArrayLike, channels: SupportsIndex = 1) -> Filter: ...
    def process(
        self, x: npt.ArrayLike, out: Union[npt.NDArray[np.float32], None] = None
    ) -> npt.NDArray[np.float32]: ...
    def reset(self) -> None: ...
    @property
    def taps(self) -> npt.NDArray[np.float32]: ...
    @property
    def latency(self) -> int: ...
    @property
    def channels(self) -> int: ...
