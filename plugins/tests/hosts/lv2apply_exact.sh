#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# lv2apply (lilv's file host) runs the mono plugin on a mono float file and
# the stereo plugin on a stereo float file: the output must be the engine's
# output for the same set, bit for bit, the filter's delay included (lv2apply
# writes as many frames as it reads and does not compensate latency), and,
# where the command-line host is built, to `quenzel filter --host-latency`.
# A set the library rejects passes the input through, delayed by the
# latency in force (here the load-time set's), never another filter. Gain 0
# is silence; phase=1 the minimum-phase kernel.
source "$(dirname "$0")/common.sh"
require lv2apply sox

make_signal mono.wav 1 48000 0.5
make_signal stereo.wav 2 44100 0.5

# One set per line, as LV2 control symbols; the first is the load-time set.
sets='
type=0 window=3 fc1=3000 fc2=0 df=2000 gain=1
type=0 window=0 fc1=1000 df=300 gain=1
type=1 window=1 fc1=5000 df=1000 gain=2
type=2 window=4 fc1=500 fc2=4000 df=150 gain=1
type=3 window=2 fc1=2000 fc2=6000 df=700 gain=0.5
type=2 window=4 fc1=300 fc2=3400 df=200 gain=1 phase=1'

types=(lowpass highpass bandpass bandstop)
windows=(hamming hann blackman rectangular kaiser)

# The CLI's options for a set of LV2 control words.
cli_options() {
  for assignment in "$@"; do
    local symbol=${assignment%%=*} value=${assignment#*=}
    case $symbol in
      type) echo "--type ${types[$value]}" ;;
      window) echo "--window ${windows[$value]}" ;;
      *) echo "--$symbol $value" ;;
    esac
  done
}

while read -r set; do
  [ -n "$set" ] || continue
  controls=()
  for assignment in $set; do controls+=(-c "${assignment%%=*}" "${assignment#*=}"); done
  for file in mono stereo; do
    run lv2apply -i $file.wav -o ${file}_out.wav "${controls[@]}" urn:quenzel:lv2:$file
    reference $set $file.wav ${file}_ref.wav
    same ${file}_out.wav ${file}_ref.wav
    if [ -n "${QUENZEL_CLI:-}" ] && [[ $set != *phase=* ]]; then
      run "$QUENZEL_CLI" filter --quiet --host-latency $(cli_options $set) $file.wav ${file}_cli.wav
      same ${file}_out.wav ${file}_cli.wav
    fi
  done
done <<<"$sets"

# Rejected: fc1 above Nyquist; an enumeration value no type has. The input,
# delayed by the load-time set's latency: 24 frames at 48 kHz (49 taps), 22
# at 44.1 kHz (45 taps), made by sox.
sox mono.wav passed_mono.wav pad 24s 0 trim 0 24000s
sox stereo.wav passed_stereo.wav pad 22s 0 trim 0 22050s
run lv2apply -i mono.wav -o rejected.wav -c fc1 30000 urn:quenzel:lv2:mono
same rejected.wav passed_mono.wav
run lv2apply -i stereo.wav -o rejected.wav -c type 7 urn:quenzel:lv2:stereo
same rejected.wav passed_stereo.wav

# Silence, not the input, at gain 0.
sox -n -r 48000 -c 1 -b 32 -e floating-point silence.wav trim 0 24000s
run lv2apply -i mono.wav -o silent.wav -c gain 0 urn:quenzel:lv2:mono
same silent.wav silence.wav
