# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Type stubs of quenzel.dask.
from typing import Literal, SupportsIndex, Union

import dask.array
import numpy.typing as npt

def lfilter(
    b: npt.ArrayLike, X: Union[dask.array.Array, npt.ArrayLike], axis: SupportsIndex = 0,
    mode: Union[Literal["full", "same"], str] = "full", *, threads: SupportsIndex = 1,
) -> dask.array.Array: ...
