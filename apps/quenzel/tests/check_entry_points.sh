#!/bin/sh
# The program is a host: it takes the entry points from libquenzel.so and
# defines none of them itself, so no call can reach a private copy.
#   check_entry_points.sh PROGRAM NM OBJDUMP
set -eu
program=$1 nm=$2 objdump=$3

"$objdump" -p "$program" | grep -q 'NEEDED *libquenzel\.so\.1$' ||
  { echo "$program does not load libquenzel.so.1" >&2; exit 1; }
symbols=$("$nm" "$program")
for entry in fnApplyFilterCallback fnFiltersGetParameters fnFiltersSendCommand fnFiltersSetParameters; do
  if printf '%s\n' "$symbols" | grep -Eq "^[0-9a-f]+ [A-Za-z] $entry\$"; then
    echo "$program defines $entry itself" >&2
    exit 1
  fi
done
for entry in fnApplyFilterCallback fnFiltersGetParameters fnFiltersSetParameters; do
  printf '%s\n' "$symbols" | grep -Eq "^ +U $entry\$" ||
    { echo "$program does not import $entry" >&2; exit 1; }
done
echo "entry points come from libquenzel.so.1"
