#!/bin/sh
# Fails if the AVX2 kernel object defines any symbol the linker may merge
# with another object's copy (weak, unique or COMDAT inline functions): the
# linker could then pick the AVX2-compiled copy for code that runs on CPUs
# without AVX2. Its only global symbol must be the kernel itself.
# Usage: check_kernel_isolation.sh NM OBJECT...
set -eu
nm=$1
shift
object=
for o in "$@"; do
    case "$o" in *convolve_avx2.cpp.o*|*convolve_avx2.cpp.obj*) object=$o ;; esac
done
[ -n "$object" ] || { echo "no convolve_avx2 object among the arguments" >&2; exit 2; }
symbols=$("$nm" -C "$object")
globals=$(printf '%s\n' "$symbols" | awk '$2 ~ /^[A-Z]$/ && $2 !~ /^[UVW]$/ {print}')
printf '%s\n' "$globals" | grep -q 'ConvolveAvx2' || { echo "ConvolveAvx2 not defined in $object" >&2; exit 2; }
extra=$(printf '%s\n' "$globals" | grep -v 'ConvolveAvx2' || true)
# Type descriptors that UBSan's function checks emit are data, never code
# the linker could pick for another object.
shared=$(printf '%s\n' "$symbols" | awk '$2 ~ /^[VWuvw]$/ {print}' | grep -v ' typeinfo \(name \)\?for ' || true)
if [ -n "$extra$shared" ]; then
    echo "symbols that may be shared with other objects in $object:" >&2
    printf '%s\n%s\n' "$extra" "$shared" | sed '/^$/d' | head -20 >&2
    exit 1
fi
echo "$object defines only ConvolveAvx2"
