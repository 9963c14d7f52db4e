#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# analyseplugin (the LADSPA SDK) reads both plugins: labels, hard real-time
# capability and licence, ports in the order audio inputs, audio outputs,
# the six controls with their ranges (the frequencies in absolute Hz,
# logarithmic) and defaults (fc1 below fc2: a valid band), the
# latency output, then phase and method.
source "$(dirname "$0")/common.sh"
require analyseplugin listplugins

run listplugins
grep -q 'quenzel_mono' host.log && grep -q 'quenzel_stereo' host.log || fail "listplugins does not list both"

controls='	"type" input, control, 0 to 3, default 0, integer
	"window" input, control, 0 to 4, default 3, integer
	"fc1" input, control, 20 to 20000, default 3556.56, logarithmic
	"fc2" input, control, 20 to 20000, default 20000, logarithmic
	"df" input, control, 20 to 20000, default 632.456, logarithmic
	"gain" input, control, 0 to 4, default 1
	"latency" output, control, 0 to ..., integer
	"phase" input, control, 0 to 1, default 0, integer
	"method" input, control, 0 to 1, default 0, integer'

check() {  # LABEL AUDIO-PORT-LINES
  run analyseplugin quenzel_ladspa.so "$1"
  grep -q "Plugin Label: \"$1\"" host.log || fail "no plugin labelled $1"
  grep -q 'Environment: Normal or Hard Real-Time' host.log || fail "$1 is not hard real-time capable"
  grep -q 'Copyright: "MIT"' host.log || fail "$1 does not name its licence"
  sed -n '/^Ports:/,$p' host.log | sed 's/^Ports://' | grep -v '^$' >ports.txt
  diff <(printf '%s\n%s\n' "$2" "$controls") ports.txt || fail "$1: ports differ (expected on the left)"
}

check quenzel_mono '	"Input" input, audio
	"Output" output, audio'
check quenzel_stereo '	"Input L" input, audio
	"Input R" input, audio
	"Output L" output, audio
	"Output R" output, audio'
