#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Fails if a built module contains a fused multiply-add: every product and
# sum of the filter must be rounded by itself, so none may appear, whatever
# the compiler chose to emit. x86 (xmm, ymm and zmm, masked or not):
# vfmadd, vfmsub, vfnmadd, vfnmsub, vfmaddsub, vfmsubadd. AArch64: fmla,
# fmls, fmadd, fmsub, fnmadd, fnmsub (and SVE's fmad, fmsb, fnmla, ...).
# Usage: check_no_fma.sh OBJDUMP FILE [AS]
# With AS (the target's assembler), first proves on planted instructions of
# every form that the scan catches each one.
set -eu
objdump=$1
file=$2
as=${3:-}
[ -f "$file" ] || { echo "no such file: $file" >&2; exit 2; }

fused() {
    grep -E '[[:space:]]v?f(n?madd|n?msub|n?ml[as]|n?mad|n?msb)[0-9a-z.]*[[:space:]]' || true
}

if [ -n "$as" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    if "$as" --version | grep -q aarch64; then
        planted='fmla v0.4s, v1.4s, v2.4s|fmls v0.4s, v1.4s, v2.s[1]|fmadd s0, s1, s2, s3|fmsub d0, d1, d2, d3|fnmadd s0, s1, s2, s3|fnmsub s0, s1, s2, s3|fmla s0, s1, v2.s[0]'
        harmless='fmul v0.4s, v1.4s, v2.4s|fadd v0.4s, v1.4s, v2.4s|fmax v0.4s, v1.4s, v2.4s'
    else
        planted='vfmadd231ps %zmm1, %zmm2, %zmm3|vfnmsub213ps (%rax), %zmm2, %zmm3{%k1}|vfmaddsub132ps %zmm1, %zmm2, %zmm3|vfmsubadd231ps %ymm1, %ymm2, %ymm3|vfmadd231ss %xmm1, %xmm2, %xmm3|vfnmadd132ps %zmm1, %zmm2, %zmm3{%k2}{z}'
        harmless='vmulps %zmm1, %zmm2, %zmm3|vaddps %zmm1, %zmm2, %zmm3|vfpclassps $1, %zmm1, %k1'
    fi
    printf '\t.text\n' >"$work/planted.s"
    printf '%s\n' "$planted" | tr '|' '\n' | sed 's/^/\t/' >>"$work/planted.s"
    printf '%s\n' "$harmless" | tr '|' '\n' | sed 's/^/\t/' >>"$work/planted.s"
    "$as" -o "$work/planted.o" "$work/planted.s"
    want=$(printf '%s\n' "$planted" | tr '|' '\n' | wc -l)
    caught=$("$objdump" -d --no-show-raw-insn "$work/planted.o" | fused | wc -l)
    if [ "$caught" -ne "$want" ]; then
        echo "self-test: the scan caught $caught of $want planted fused multiply-adds" >&2
        "$objdump" -d --no-show-raw-insn "$work/planted.o" >&2
        exit 1
    fi
    echo "self-test: $want of $want planted fused multiply-adds caught, none of the plain ones"
fi

disassembly=$("$objdump" -d --no-show-raw-insn "$file") || { echo "$objdump failed on $file" >&2; exit 2; }
# An empty listing would pass every check; insist on real code.
printf '%s\n' "$disassembly" | grep -Eq '^[[:space:]]+[0-9a-f]+:[[:space:]]+(mov|add|sub|ret|ldr|str)' ||
    { echo "no instructions disassembled from $file" >&2; exit 2; }
found=$(printf '%s\n' "$disassembly" | fused)
if [ -n "$found" ]; then
    echo "fused multiply-add instructions in $file:" >&2
    printf '%s\n' "$found" | head -20 >&2
    exit 1
fi
echo "no fused multiply-add in $file"
