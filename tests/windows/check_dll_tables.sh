#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# The export and import tables of Quenzel.dll, as the loader sees them:
# module name Quenzel.dll, exactly the four entry points at ordinals 1 to 4,
# and imports from system DLLs only (no mingw runtime DLL beside it).
#   check_dll_tables.sh OBJDUMP Quenzel.dll
set -eu
objdump=$1
dll=$2
tables=$(mktemp)
trap 'rm -f "$tables"' EXIT
"$objdump" -p "$dll" >"$tables"
status=0
fail() { echo "FAIL: $*"; status=1; }

name=$(sed -n 's/^Name[[:space:]]\{1,\}[0-9a-f]\{1,\} \(.*\)$/\1/p' "$tables")
[ "$name" = "Quenzel.dll" ] || fail "export table names the module '$name'"
base=$(sed -n 's/^Ordinal Base[[:space:]]*\([0-9]*\)$/\1/p' "$tables")
[ "$base" = "1" ] || fail "ordinal base '$base'"

# [Ordinal/Name Pointer] Table: "[   k] name", k = ordinal - base.
exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[[[:space:]]*\([0-9]*\)\] \(.*\)$/\1 \2/p' "$tables")
expected="0 fnApplyFilterCallback
1 fnFiltersGetParameters
2 fnFiltersSendCommand
3 fnFiltersSetParameters"
[ "$exports" = "$expected" ] || fail "exports by ordinal index:
$exports"
entries=$(sed -n '/^Export Address Table -- Ordinal Base/,/^$/p' "$tables" | grep -c 'Export RVA' || true)
[ "$entries" = "4" ] || fail "$entries entries in the export address table"
if sed -n '/^Export Address Table -- Ordinal Base/,/^$/p' "$tables" | grep -q 'Forwarder'; then
  fail "forwarded exports"
fi

imports=$(sed -n 's/^[[:space:]]*DLL Name: \(.*\)$/\1/p' "$tables")
[ -n "$imports" ] || fail "no import table found"
for dll_name in $imports; do
  lower=$(printf '%s' "$dll_name" | tr 'A-Z' 'a-z')
  case "$lower" in
    kernel32.dll|msvcrt.dll|api-ms-win-crt-*.dll|ucrtbase.dll) ;;
    *) fail "imports $dll_name (not a system DLL)" ;;
  esac
done

echo "module: $name"
echo "exports:"; echo "$exports" | while read -r index export; do echo "  @$((index + base)) $export"; done
echo "imports:" $imports
[ "$status" -eq 0 ] && echo "export and import tables as expected"
exit "$status"
