#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# The offline FFT method against ffmpeg's afir on the same file (10 minutes
# of stereo noise at 44.1 kHz, made by sox) and the same 22051-tap kernel
# (applied to both channels, afir's automatic gain off). Ours is timed in
# process (quenzel_fft_file_bench: the filter made and the whole file
# filtered, decoding not timed); ffmpeg as a whole command to the null
# muxer, once with afir and once converting to the planar float afir works
# in (its decoding and conversion, which the first includes). Medians of
# REPETITIONS runs, interleaved. Prints a Markdown table.
#   bench/fft_vs_afir.sh BUILD_DIR [REPETITIONS]
set -eu
build=${1:?usage: bench/fft_vs_afir.sh BUILD_DIR [REPETITIONS]}
repetitions=${2:-5}
ours=$build/bench/quenzel_fft_file_bench
for tool in ffmpeg sox; do
  command -v "$tool" >/dev/null || { echo "$tool not found (Debian: ffmpeg, sox)" >&2; exit 1; }
done
[ -x "$ours" ] || { echo "$ours not built (libsndfile1-dev, libfftw3-dev)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

sox -n -r 44100 -c 2 -b 16 "$work/in.wav" synth 600 whitenoise vol 0.5
/usr/bin/python3 "$(dirname "$0")/make_kernel.py" "$work/kernel.wav" 22051 44100

seconds() {  # wall time of a command, in seconds
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  awk -v d=$((end - start)) 'BEGIN { printf "%.3f\n", d / 1e9 }'
}
ffmpeg_run() {  # THREADS FILTER...
  threads=$1
  shift
  ffmpeg -nostdin -hide_banner -loglevel error -filter_threads "$threads" -filter_complex_threads "$threads" \
    -i "$work/in.wav" -i "$work/kernel.wav" "$@" -f null -
}
cores=$(nproc)
r=0
while [ "$r" -lt "$repetitions" ]; do
  for t in 1 "$cores"; do
    seconds ffmpeg_run "$t" -filter_complex "[0:a][1:a]afir=gtype=none:irfmt=mono" >>"$work/afir$t"
    seconds ffmpeg_run "$t" -filter_complex "[0:a]aformat=sample_fmts=fltp" >>"$work/base$t"
  done
  "$ours" "$work/in.wav" "$work/kernel.wav" 1 >>"$work/ours"
  r=$((r + 1))
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ours1=$(grep one-thread "$work/ours" | awk '{ print $2 }' >"$work/ours1"; median "$work/ours1")
oursN=$(grep all-cores "$work/ours" | awk '{ print $2 }' >"$work/oursN"; median "$work/oursN")

echo "| threads | quenzel FFT, in process | ffmpeg afir, whole command | ffmpeg decode and convert alone | afir less that | quenzel / (afir less decoding) |"
echo "|---|---|---|---|---|---|"
for t in 1 "$cores"; do
  if [ "$t" = 1 ]; then q=$ours1; else q=$oursN; fi
  a=$(median "$work/afir$t")
  b=$(median "$work/base$t")
  awk -v t="$t" -v q="$q" -v a="$a" -v b="$b" \
    'BEGIN { printf "| %s | %.3f s | %.3f s | %.3f s | %.3f s | %.2f× |\n", t, q, a, b, a - b, q / (a - b) }'
done
