#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Fails if a built module contains a fused multiply-add: every product and
# sum of the filter must be rounded by itself, so no vfmadd, vfnmadd, vfmsub
# or vfnmsub may appear, whatever the compiler chose to emit.
# Usage: check_no_fma.sh OBJDUMP FILE
set -eu
objdump=$1
file=$2
[ -f "$file" ] || { echo "no such file: $file" >&2; exit 2; }
disassembly=$("$objdump" -d --no-show-raw-insn "$file") || { echo "$objdump failed on $file" >&2; exit 2; }
# An empty listing would pass every check; insist on real code.
printf '%s\n' "$disassembly" | grep -Eq '^[[:space:]]+[0-9a-f]+:[[:space:]]+(mov|add|sub|ret)' ||
    { echo "no instructions disassembled from $file" >&2; exit 2; }
found=$(printf '%s\n' "$disassembly" | grep -E '[[:space:]]v?f(n?madd|n?msub)[0-9a-z]*[[:space:]]' || true)
if [ -n "$found" ]; then
    echo "fused multiply-add instructions in $file:" >&2
    printf '%s\n' "$found" | head -20 >&2
    exit 1
fi
echo "no fused multiply-add in $file"
