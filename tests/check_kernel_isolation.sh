#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Fails if an object built for AVX2 or AVX-512 defines any symbol the linker
# may merge with another object's copy (weak, unique or COMDAT inline
# functions): the linker could then pick the wider copy for code that runs on
# CPUs without those instructions. Its only global symbols must be its own
# entry points, which the dispatch calls only where the CPU reports them.
# Usage: check_kernel_isolation.sh NM OBJECT...
set -eu
nm=$1
shift

# Each object built with wider instructions (src/CMakeLists.txt), and the
# functions it alone may define.
isolated='convolve_avx2:ConvolveAvx2
fft_avx2:PassAvx2,MultiplyAccumulateAvx2,DirectHeadAvx2
convolve_avx512:ConvolveAvx512
fft_avx512:PassAvx512,MultiplyAccumulateAvx512,DirectHeadAvx512'

status=0
for entry in $isolated; do
    stem=${entry%%:*}
    functions=$(printf '%s\n' "${entry#*:}" | tr ',' ' ')
    object=
    for o in "$@"; do
        case "$o" in */$stem.cpp.o|*/$stem.cpp.obj) object=$o ;; esac
    done
    [ -n "$object" ] || { echo "no $stem object among the arguments" >&2; exit 2; }
    symbols=$("$nm" -C "$object")
    globals=$(printf '%s\n' "$symbols" | awk '$2 ~ /^[A-Z]$/ && $2 !~ /^[UVW]$/ {print}')
    extra=$globals
    for f in $functions; do
        # The demangled name: the function, in a namespace or not, then its parameters.
        pattern="[ :]$f("
        printf '%s\n' "$globals" | grep -q "$pattern" || { echo "$f not defined in $object" >&2; exit 2; }
        extra=$(printf '%s\n' "$extra" | grep -v "$pattern" || true)
    done
    # Type descriptors that UBSan's function checks emit are data, never code
    # the linker could pick for another object.
    shared=$(printf '%s\n' "$symbols" | awk '$2 ~ /^[VWuvw]$/ {print}' | grep -v ' typeinfo \(name \)\?for ' || true)
    if [ -n "$extra$shared" ]; then
        echo "symbols that may be shared with other objects in $object:" >&2
        printf '%s\n%s\n' "$extra" "$shared" | sed '/^$/d' | head -20 >&2
        status=1
    else
        echo "$object defines only $functions"
    fi
done
exit $status
