#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Win64 keeps the stack 16-byte aligned only. An aligned 32- or 64-byte move
# (vmovaps, vmovapd, vmovdqa*) on a ymm/zmm register addressed off rsp or rbp
# faults on real Windows at one of the two stack phases. The build turns
# every aligned vector move into its unaligned twin
# (-Wa,-muse-unaligned-vector-move); this check fails if any slipped through,
# or if a DLL lacks the AVX-512 path (no zmm instruction at all).
#   check_stack_moves.sh OBJDUMP AS DLL...
# First proves on a known-bad snippet that the scan catches one and that the
# assembler option removes it.
set -eu
objdump=$1
as=$2
shift 2

scan() {
  # AT&T syntax: either operand order; base register rsp or rbp.
  "$objdump" -d --no-show-raw-insn "$1" |
    grep -E 'vmov(aps|apd|dqa|dqa32|dqa64)[[:space:]]' |
    grep -E '%[yz]mm[0-9]' |
    grep -E '\(%r[sb]p[,)]' || true
}

{
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # 32-byte moves, then the 64-byte ones of the AVX-512 objects.
  printf '\t.text\n\tvmovaps %%ymm1, 32(%%rsp)\n\tvmovdqa -64(%%rbp), %%ymm2\n\tvmovapd %%ymm3, (%%rsp,%%rax,1)\n' >"$work/bad.s"
  printf '\tvmovaps %%zmm1, 64(%%rsp)\n\tvmovdqa32 -128(%%rbp), %%zmm2\n\tvmovdqa64 %%zmm3, (%%rsp,%%rax,1)\n\tvmovapd (%%rsp), %%zmm4\n' >>"$work/bad.s"
  "$as" -o "$work/plain.o" "$work/bad.s"
  "$as" -muse-unaligned-vector-move -o "$work/fixed.o" "$work/bad.s"
  caught=$(scan "$work/plain.o" | wc -l)
  left=$(scan "$work/fixed.o" | wc -l)
  if [ "$caught" -ne 7 ] || [ "$left" -ne 0 ]; then
    echo "FAIL: self-test: scan caught $caught of 7 bad moves, $left left after -muse-unaligned-vector-move"
    exit 1
  fi
  echo "self-test: 7 of 7 planted moves (ymm and zmm) caught, none left with -muse-unaligned-vector-move"
}

status=0
for dll in "$@"; do
  # A module the build did not make comes as an empty argument.
  [ -n "$dll" ] || continue
  ymm=$("$objdump" -d --no-show-raw-insn "$dll" | grep -c '%ymm' || true)
  zmm=$("$objdump" -d --no-show-raw-insn "$dll" | grep -c '%zmm' || true)
  bad=$(scan "$dll")
  if [ -n "$bad" ]; then
    echo "FAIL: aligned 32- or 64-byte moves off the stack in $dll:"
    echo "$bad"
    status=1
  elif [ "$zmm" -eq 0 ]; then
    echo "FAIL: no instruction on a zmm register in $dll: its AVX-512 path is missing"
    status=1
  else
    echo "$dll: no aligned ymm/zmm moves off rsp/rbp ($ymm instructions on ymm and $zmm on zmm registers scanned)"
  fi
done
exit $status
