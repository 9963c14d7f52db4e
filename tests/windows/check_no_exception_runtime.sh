#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# The C++ runtime's exception machinery stays out of the DLLs. Linked in
# statically, libstdc++'s eh_alloc.o sets up its emergency pool for
# exceptions when the DLL loads and never frees it: every LoadLibrary and
# FreeLibrary of a host would leak it. The linker map of each DLL lists the
# archive members the link took and the symbol that pulled each one in;
# neither __cxa_allocate_exception nor __cxa_throw, nor the members that
# define them, may appear.
#   check_no_exception_runtime.sh MAP...
set -eu
[ $# -gt 0 ] || { echo "usage: $0 MAP..." >&2; exit 2; }
status=0
for map in "$@"; do
  [ -s "$map" ] || { echo "FAIL: no linker map at $map"; status=1; continue; }
  # A map that lists no archive members would pass everything.
  if ! grep -q '^Archive member included' "$map" || ! grep -q 'dllmain_windows\.cpp\.obj' "$map"; then
    echo "FAIL: $map does not look like the linker map of a library DLL"
    status=1
    continue
  fi
  found=$(grep -E '__cxa_allocate_exception|__cxa_throw\b|libstdc\+\+\.a\((eh_alloc|eh_throw)\.o\)' "$map" || true)
  if [ -n "$found" ]; then
    echo "FAIL: $(basename "$(dirname "$map")")/$(basename "$map"): the exception runtime is linked in:"
    # Each libstdc++ member the link took and the symbol, in which file, that
    # pulled it in: the chain back to our code.
    sed -n '/^Archive member included/,/^Discarded input sections/p' "$map" |
      awk '/^[^ ].*libstdc\+\+\.a\(/ { member = $0; getline; sub(/^ +/, ""); print "  " member " <- " $0 }' |
      sed 's|[^ ]*/||g' | head -40
    status=1
  else
    echo "ok: $(basename "$(dirname "$map")")/$(basename "$map"): no exception runtime"
  fi
done
exit "$status"
