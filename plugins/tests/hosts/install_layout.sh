#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# cmake --install puts the plugins where hosts look (lib/lv2/quenzel.lv2,
# lib/ladspa, lib/clap, lib/vst3), and hosts load them from there: nothing else on the path.
#   install_layout.sh BUILD_DIR
source "$(dirname "$0")/common.sh"
require cmake lv2ls lv2apply analyseplugin sox

run cmake --install "$1" --prefix "$work/prefix" --component plugins
(cd prefix && find . -type f | sort) >installed.txt
cat installed.txt
diff - installed.txt <<'LIST' || fail "the installed files differ (expected on the left)"
./lib/clap/quenzel.clap
./lib/ladspa/quenzel_ladspa.so
./lib/lv2/quenzel.lv2/manifest.ttl
./lib/lv2/quenzel.lv2/presets.ttl
./lib/lv2/quenzel.lv2/quenzel.ttl
./lib/lv2/quenzel.lv2/quenzel_lv2.so
./lib/vst3/quenzel.vst3/Contents/x86_64-linux/quenzel.so
LIST

export LV2_PATH=$work/prefix/lib/lv2:/usr/lib/lv2 LADSPA_PATH=$work/prefix/lib/ladspa
run lv2ls
grep -qx urn:quenzel:lv2:stereo host.log || fail "lv2ls does not find the installed bundle"
make_signal stereo.wav 2 48000 0.2
run lv2apply -i stereo.wav -o out.wav -c fc1 1500 urn:quenzel:lv2:stereo
reference fc1=1500 stereo.wav ref.wav
same out.wav ref.wav
run analyseplugin quenzel_ladspa.so quenzel_stereo
grep -q 'Plugin Label: "quenzel_stereo"' host.log || fail "analyseplugin does not load the installed library"
