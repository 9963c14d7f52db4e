#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# applyplugin (the LADSPA SDK's file host) with the plugin twice in one chain:
# two instances, the second filtering the first one's output, must equal
# the engine filtering twice. applyplugin reads and writes 16-bit PCM WAV
# only: it hands the plugin x / 32768 and writes floor(y x 32768), so its
# output may differ from the engine's by less than one 16-bit step.
source "$(dirname "$0")/common.sh"
require applyplugin sox

make_signal stereo_float.wav 2 44100 0.3
sox stereo_float.wav -b 16 -e signed-integer stereo.wav
sox stereo.wav mono.wav remix 2
step=3.0517578125e-05  # 2^-15

run applyplugin stereo.wav out.wav quenzel_ladspa.so quenzel_stereo 0 1 1200 0 600 1 0 0 \
  quenzel_ladspa.so quenzel_stereo 0 1 1200 0 600 1 0 0
reference type=0 window=1 fc1=1200 df=600 --passes 2 stereo.wav ref.wav
same out.wav ref.wav --tolerance $step

# Two different sets in the chain: each instance keeps its own.
run applyplugin mono.wav out.wav quenzel_ladspa.so quenzel_mono 1 2 300 0 250 1 0 0 \
  quenzel_ladspa.so quenzel_mono 0 3 3000 0 2000 1 0 0
reference type=1 window=2 fc1=300 df=250 mono.wav pass1.wav
reference pass1.wav ref.wav
same out.wav ref.wav --tolerance $step
