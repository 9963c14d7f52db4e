#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# lv2file runs the mono plugin on a six-channel float file as six instances
# in one process, one per channel. What lv2file 0.95 writes: a one-channel
# file (the plugin has one output) holding the first instance's output only;
# the other five instances run but their output is dropped. So the file is
# passed six times, each time with another channel rotated into first
# place, and each time the output must equal a mono engine run of that
# channel, bit for bit, while five other instances filter the other
# channels beside it.
source "$(dirname "$0")/common.sh"
require lv2file sox

make_signal six.wav 6 48000 0.3
set='type=2 window=4 fc1=1000 fc2=5000 df=500 gain=1'
parameters=()
for assignment in $set; do parameters+=(-p "${assignment%%=*}:${assignment#*=}"); done

for k in 1 2 3 4 5 6; do
  others=$(seq 6 | grep -vx "$k" | tr '\n' ' ')
  sox six.wav rotated.wav remix "$k" $others
  run lv2file -i rotated.wav -o out.wav "${parameters[@]}" urn:quenzel:lv2:mono
  grep -q 'Running 6 instances' host.log || fail "lv2file did not run six instances"
  [ "$(soxi -c out.wav)" -eq 1 ] || fail "lv2file wrote $(soxi -c out.wav) channels, not the one this test expects"
  sox six.wav channel.wav remix "$k"
  reference $set channel.wav channel_ref.wav
  same out.wav channel_ref.wav
done
