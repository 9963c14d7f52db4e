# Type stubs of the quenzel package.
from typing import SupportsIndex

import numpy as np
import numpy.typing as npt

from ._quenzel import MAX_TAPS_TIMES_CHANNELS as MAX_TAPS_TIMES_CHANNELS
from ._quenzel import Filter as Filter
from ._quenzel import RejectedError as RejectedError
from ._quenzel import __version__ as __version__
from ._quenzel import design as design

__all__ = ["Filter", "RejectedError", "design", "lfilter", "MAX_TAPS_TIMES_CHANNELS", "__version__"]

def lfilter(b: npt.ArrayLike, x: npt.ArrayLike, axis: SupportsIndex = -1) -> npt.NDArray[np.float32]: ...
