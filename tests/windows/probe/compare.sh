#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Runs the probe on both platforms and compares the reports both ways: each
# side recomputes the other's streams with its own reference loop.
#   compare.sh WINE WINDOWS_PROBE LINUX_PROBE WORKDIR
set -eu
wine=$1
windows_probe=$2
linux_probe=$3
work=$4
if [ ! -x "$linux_probe" ]; then
  echo "no Linux probe at $linux_probe: build the release preset first, or configure"
  echo "this tree with -DQUENZEL_LINUX_PROBE=<path to quenzel_probe>"
  exit 1
fi
"$linux_probe" report >"$work/probe-linux.txt"
"$wine" "$windows_probe" report >"$work/probe-windows.txt"
echo "Windows report checked on Linux:"
"$linux_probe" compare "$work/probe-linux.txt" "$work/probe-windows.txt"
echo "Linux report checked on Windows:"
"$wine" "$windows_probe" compare "$work/probe-windows.txt" "$work/probe-linux.txt" | tr -d '\r'
