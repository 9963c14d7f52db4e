# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""Checks of the Python-level arguments: clear TypeErrors and ValueErrors
before anything reaches the library."""

import operator

METHODS = ("direct", "fft", "auto")


def integer(value, name):
    """An int from anything with __index__, bools and floats refused."""
    if isinstance(value, bool):
        raise TypeError(f"{name} must be an integer, not bool")
    try:
        return operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be an integer, not {type(value).__name__}") from None


def threads(value):
    """threads=N: 1 the caller's thread, N > 1 a pool of N, 0 every core of
    the process's CPU affinity."""
    n = integer(value, "threads")
    if n < 0:
        raise ValueError(f"threads must be 0 (every core this process may run on) or more, not {n}")
    return min(n, 2**31 - 1)


def method(value):
    """method="direct" | "fft" | "auto", in any case."""
    if not isinstance(value, str):
        raise TypeError(f"method must be one of 'direct', 'fft', 'auto', not {type(value).__name__}")
    m = value.lower()
    if m not in METHODS:
        raise ValueError(f"unknown method {value!r}; expected one of 'direct', 'fft', 'auto'")
    return m


def real(value, name):
    """A finite-or-not Python float from a real number; text refused."""
    if isinstance(value, (str, bytes, bool)) or value is None:
        raise TypeError(f"{name} must be a real number, not {type(value).__name__}")
    try:
        return float(value)
    except (TypeError, ValueError):
        raise TypeError(f"{name} must be a real number, not {type(value).__name__}") from None
