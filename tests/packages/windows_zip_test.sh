#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# The Windows zip as a host developer meets it: unzipped, a host compiled
# against its headers and import libraries only, with the link line of its
# README.txt, run under wine from the unzipped tree (so both DLLs load from
# there).
#
#   tests/packages/windows_zip_test.sh ZIP
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zip=$(cd "$(dirname "${1:?usage: windows_zip_test.sh ZIP}")" && pwd)/$(basename "$1")
fail() { echo "FAIL: $*" >&2; exit 1; }
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine) || fail "needs wine64"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$zip")
tree=$(find "$work" -mindepth 1 -maxdepth 1 -type d)
[ "$(find "$work" -mindepth 1 -maxdepth 1 | wc -l)" = 1 ] || fail "the zip has more than one top-level entry"
for f in Quenzel.dll Quenzel.lib libquenzel.dll.a quenzel.def \
         quenzel_engine.dll quenzel_engine.lib libquenzel_engine.dll.a quenzel_engine.def \
         include/quenzel.h include/quenzel_engine.h LICENSE README.txt; do
  [ -s "$tree/$f" ] || fail "$(basename "$tree")/$f is missing"
done
x86_64-w64-mingw32-objdump -p "$tree/quenzel_engine.dll" | grep -q "DLL Name: .*fftw" &&
  fail "quenzel_engine.dll imports FFTW"
# The plugins: each exports its format's entry points alone and imports
# system DLLs alone (the GCC runtime is inside).
vst3=plugins/quenzel.vst3/Contents/x86_64-win/quenzel.vst3
for plugin in "$vst3:ExitDll GetPluginFactory InitDll" "plugins/quenzel.clap:clap_entry"; do
  file=${plugin%%:*}
  [ -s "$tree/$file" ] || fail "$(basename "$tree")/$file is missing"
  table=$(x86_64-w64-mingw32-objdump -p "$tree/$file")
  exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$table" | awk '/^[[:space:]]+\[ *[0-9]+\]/ { print $NF }' | sort | xargs)
  [ "$exports" = "${plugin#*:}" ] || fail "$file exports '$exports', not '${plugin#*:}'"
  imports=$(awk '/DLL Name:/ { print $3 }' <<<"$table" | sort | xargs)
  [ "$imports" = "KERNEL32.dll msvcrt.dll" ] || fail "$file imports $imports"
done

# The GNU linker's line as README.txt gives it, run from the unzipped tree.
line=$(tr -d '\r' <"$tree/README.txt" | sed -n 's/^ *x86_64-w64-mingw32-gcc host\.c //p')
[ "$line" = "-Iinclude -L. -lquenzel -lquenzel_engine -o host.exe" ] ||
  fail "README.txt gives no mingw link line with -lquenzel -lquenzel_engine: '$line'"
cp "$here/windows_zip_host.c" "$tree/host.c"
# shellcheck disable=SC2086
(cd "$tree" && x86_64-w64-mingw32-gcc host.c $line -std=c11 -Wall -Wextra -Werror -static-libgcc -lversion)
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$wine" wineboot -i >/dev/null 2>&1
(cd "$tree" && "$wine" host.exe)
echo "ok: $(basename "$zip") unzipped, linked and loaded"
