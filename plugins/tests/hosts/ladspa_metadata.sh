#!/usr/bin/env bash
# analyseplugin (the LADSPA SDK) reads both plugins: labels, ports in the
# order audio inputs, audio outputs, the six controls with their ranges and
# defaults (the library's load-time set), then the latency output.
source "$(dirname "$0")/common.sh"
require analyseplugin listplugins

run listplugins
grep -q 'quenzel_mono' host.log && grep -q 'quenzel_stereo' host.log || fail "listplugins does not list both"

controls='	"type" input, control, 0 to 3, default 0, integer
	"window" input, control, 0 to 4, default 3, integer
	"fc1" input, control, 0 to 12000, default 3000
	"fc2" input, control, 0 to 24000, default 0
	"df" input, control, 0 to 8000, default 2000
	"gain" input, control, 0 to 4, default 1
	"latency" output, control, 0 to ..., integer'

check() {  # LABEL AUDIO-PORT-LINES
  run analyseplugin quenzel_ladspa.so "$1"
  grep -q "Plugin Label: \"$1\"" host.log || fail "no plugin labelled $1"
  sed -n '/^Ports:/,$p' host.log | sed 's/^Ports://' | grep -v '^$' >ports.txt
  diff <(printf '%s\n%s\n' "$2" "$controls") ports.txt || fail "$1: ports differ (expected on the left)"
}

check quenzel_mono '	"Input" input, audio
	"Output" output, audio'
check quenzel_stereo '	"Input L" input, audio
	"Input R" input, audio
	"Output L" output, audio
	"Output R" output, audio'
