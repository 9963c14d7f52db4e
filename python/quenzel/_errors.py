# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""The library's status codes and the error that carries one."""

import enum

from ._quenzel import STATUS_CODES, RejectedError

# The engine's QuenzelStatus, by its own names: match errors by these.
Status = enum.IntEnum("Status", STATUS_CODES, module="quenzel")
Status.__doc__ = """Why the library refused a set (``RejectedError.status``).

The names and values of the engine's ``QuenzelStatus``: ``OK``, then the host
library's ten checks in their order (``BAD_FC1`` ... ``NOT_NORMALISABLE``),
then ``BAD_TAPS``, ``BAD_BETA``, ``BAD_ARGUMENT``, ``NO_MEMORY`` and
``UNSUPPORTED`` (the FFT method in a build without FFTW), and
``BAD_ATTENUATION``.
"""


def rejected(message, status):
    """A RejectedError raised here rather than by the library, with its status."""
    error = RejectedError(message)
    error.status = Status(status)
    return error


def _reduced(error):
    # Across processes (a dask worker's error) with its status, not just its text.
    return (rejected, (str(error), int(error.status)))


RejectedError.__reduce__ = _reduced

__all__ = ["RejectedError", "Status"]
