#!/usr/bin/env bash
# lv2apply (lilv's file host) runs the mono plugin on a mono float file and
# the stereo plugin on a stereo float file: the output must be the engine's
# output for the same set, bit for bit, the filter's delay included (lv2apply
# writes as many frames as it reads and does not compensate latency). A set
# the library rejects passes the audio through unchanged.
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
type=3 window=2 fc1=2000 fc2=6000 df=700 gain=0.5'

while read -r set; do
  [ -n "$set" ] || continue
  controls=()
  for assignment in $set; do controls+=(-c "${assignment%%=*}" "${assignment#*=}"); done
  run lv2apply -i mono.wav -o mono_out.wav "${controls[@]}" urn:quenzel:lv2:mono
  reference $set mono.wav mono_ref.wav
  same mono_out.wav mono_ref.wav
  run lv2apply -i stereo.wav -o stereo_out.wav "${controls[@]}" urn:quenzel:lv2:stereo
  reference $set stereo.wav stereo_ref.wav
  same stereo_out.wav stereo_ref.wav
done <<<"$sets"

# Rejected: fc1 above Nyquist; an enumeration value no type has.
run lv2apply -i mono.wav -o rejected.wav -c fc1 30000 urn:quenzel:lv2:mono
same rejected.wav mono.wav
run lv2apply -i stereo.wav -o rejected.wav -c type 7 urn:quenzel:lv2:stereo
same rejected.wav stereo.wav
