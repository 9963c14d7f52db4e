# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Type stubs of quenzel.dask.
from typing import Literal, Optional, SupportsIndex, Union

import dask.array
import numpy.typing as npt

def lfilter(
    b: npt.ArrayLike, X: Union[dask.array.Array, npt.ArrayLike], axis: Optional[SupportsIndex] = None,
    mode: Union[Literal["full", "same"], str] = "full", *, threads: SupportsIndex = 1,
    method: Union[Literal["direct", "fft", "auto"], str] = "direct",
) -> dask.array.Array: ...
