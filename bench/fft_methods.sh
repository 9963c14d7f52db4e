#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# The engine's two FFT methods against their peers, one run of each
# comparison: the partitioned method in process and beside jconvolver
# (bench/partitioned_vs_jconvolver.sh), the offline FFT method beside
# ffmpeg's afir (bench/fft_vs_afir.sh). Writes the tables to
# BUILD_DIR/bench/fft_methods.md and prints them.
#   bench/fft_methods.sh BUILD_DIR
set -eu
build=${1:?usage: bench/fft_methods.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
out=$build/bench/fft_methods.md
{
  echo "### The partitioned method in process: a second of 48 kHz audio in blocks of S frames"
  echo
  echo "| benchmark | CPU per second of audio |"
  echo "|---|---|"
  "$build/bench/quenzel_partitioned_bench" --benchmark_format=csv 2>/dev/null |
    awk -F, 'NR > 1 { gsub(/"/, "", $1); printf "| %s | %.3f %s |\n", $1, $4, $5 }'
  echo
  echo "### The partitioned method beside jconvolver, 22051 taps, 64-frame periods at 48 kHz"
  echo
  "$here/partitioned_vs_jconvolver.sh" "$build"
  echo
  echo "### The offline FFT method beside ffmpeg's afir, 10-minute stereo file, 22051 taps"
  echo
  "$here/fft_vs_afir.sh" "$build"
} >"$out"
cat "$out"
echo "tables written to $out" >&2
