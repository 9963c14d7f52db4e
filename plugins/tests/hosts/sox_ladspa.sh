#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# sox's ladspa effect on stereo float files. -r runs the mono plugin once per
# channel, -l reads the "latency" port and compensates: sox drops that many
# frames at the start and feeds as many frames of silence at the end, so the
# output is aligned with the input and as long. sox carries samples in its
# 32-bit integer format (the plugin's output truncated to 2^-31) and writes
# float32 from it at a resolution of 2^-24 (rounded to the nearest step):
# each sample may differ from the engine's by less than 2^-25 + 2^-31, and
# by no more. The test signals are on the
# 2^-24 grid, so the plugin sees the file's samples unchanged.
source "$(dirname "$0")/common.sh"
require sox

make_signal stereo.wav 2 48000 0.4
rounding=3.026798367500305e-08  # 2^-25 + 2^-31

# The mono plugin once per channel (two instances), latency compensated.
run sox stereo.wav out.wav ladspa -r -l quenzel_ladspa.so quenzel_mono 2 0 800 6000 400 1.5
reference type=2 window=0 fc1=800 fc2=6000 df=400 gain=1.5 --per-channel --aligned stereo.wav ref.wav
same out.wav ref.wav --tolerance $rounding

# No control arguments: sox takes the plugin's LADSPA defaults, the points
# of the absolute ranges the port table names (fc1 three quarters of 20 Hz
# to 20 kHz on the logarithmic scale, fc2 its top, df its middle).
run sox stereo.wav out.wav ladspa -r -l quenzel_ladspa.so quenzel_mono
reference fc1=3556.5588 fc2=20000 df=632.45553 --per-channel --aligned stereo.wav ref.wav
same out.wav ref.wav --tolerance $rounding

# The stereo plugin: one filter over both channels interleaved.
run sox stereo.wav out.wav ladspa -l quenzel_ladspa.so quenzel_stereo 1 4 2500 0 1000 1
reference type=1 window=4 fc1=2500 df=1000 --aligned stereo.wav ref.wav
same out.wav ref.wav --tolerance $rounding

# Without -l sox asks for a value for every control port, the latency output
# too, and the output keeps the filter's delay.
run sox stereo.wav out.wav ladspa -r quenzel_ladspa.so quenzel_mono 0 3 1000 0 2000 1 0
reference fc1=1000 --per-channel stereo.wav ref.wav
same out.wav ref.wav --tolerance $rounding
