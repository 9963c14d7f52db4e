#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Ardour 7.3 headless: ardour7-lua makes a session on the Dummy backend
# with the stereo plugin (LV2 or VST3) on a track of recorded noise, fc1
# set to 2500 Hz, its transition width automated 2000 -> 200 Hz at 1 s;
# ardour7-export loads the saved session and renders it. Ardour must insert
# the plugin at its defaults (the absolute-Hz ranges: no host scaling), the
# plugin's state must come back with the session, and the export must be
# the engine's output for the take,
# aligned (Ardour compensates the latency) and bit for bit, before the
# change and after it, at the new latency.
#   ardour_export.sh lv2|vst3 [VST3-BUNDLE]
source "$(dirname "$0")/common.sh"
require ardour7-lua ardour7-export ffmpeg
format=$1
rate=48000 change=48000

# Ardour's configuration, caches and plugin scan are this test's own.
export HOME=$work/home
mkdir -p "$HOME"
if [ "$format" = vst3 ]; then
  mkdir -p "$HOME/.vst3"
  ln -s "$2" "$HOME/.vst3/quenzel.vst3"
  # Ardour reads VST3 plugins from the scanner's cache.
  run env LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner "$HOME/.vst3/quenzel.vst3"
fi

run ardour7-lua "$(dirname "$0")/ardour_session.lua" "$work/quenzel" quenzel "$format"
grep -q 'session saved' host.log || fail "the session script did not finish"
for control in '2 = 3000' '3 = 6000' '4 = 2000'; do
  grep -qx "control $control" "$work/quenzel.controls" || fail "Ardour inserts the plugin away from its defaults (control $control expected)"
done

run ardour7-export -b float -o "$work/out.wav" "$work/quenzel" quenzel
takes=("$work"/quenzel/interchange/quenzel/audiofiles/*%L.wav)
[ -f "${takes[0]}" ] || fail "no recorded take"
right=${takes[0]/\%L.wav/%R.wav}
ffmpeg -v error -i "${takes[0]}" -i "$right" -filter_complex '[0:a][1:a]amerge=inputs=2' -c:a pcm_f32le dry.wav
frames=$(soxi -s out.wav)
echo "export: $frames frames"

# fc1 2500 as the script set it: the session's saved state, restored.
reference fc1=2500 --aligned dry.wav before.wav
reference fc1=2500 df=200 --aligned dry.wav after.wav
# On a track with automation playing, Ardour fades the export's first
# 4350 frames in: from there to the change, the first set's output.
same out.wav before.wav --frames 8192 $change
# The change: crossfaded over 960 frames, then the second set's output at
# its latency, to the end of the take. The VST3 plugin hears that Ardour
# renders offline and designs the change at its frame, so the first set
# plays to the change and the fade ends at its 960th frame; the LV2
# plugin's change is designed on Ardour's worker thread, a few
# milliseconds of wall time later.
if [ "$format" = vst3 ]; then
  same out.wav after.wav --frames $((change + 959)) $((frames - 240))
else
  same out.wav after.wav --frames $((change + rate / 4)) $((frames - 240))
fi
