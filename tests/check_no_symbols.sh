#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Fails if a library defines any symbol whose demangled name matches a
# pattern: code of a layer it must not carry (the host library and the
# FFT, which only the engine calls).
# Usage: check_no_symbols.sh NM LIBRARY PATTERN
set -eu
found=$("$1" -C "$2" | grep -E -- "$3" || true)
if [ -n "$found" ]; then
    printf '%s defines symbols it must not carry:\n%s\n' "$2" "$found" >&2
    exit 1
fi
echo "$2: nothing matching $3"
