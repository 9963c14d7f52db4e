#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# lv2ls, lv2info and sord_validate read the bundle as hosts do: both URIs,
# every port with its symbol, range and default, the latency and enabled
# ports, the author, licence, presets and port groups a host shows, no
# warnings, and Turtle that validates against the LV2 vocabularies (ours
# alone: other plugins installed here have errors of their own). lv2lint
# is not packaged for Debian; these are the checks of its that apply.
source "$(dirname "$0")/common.sh"
require lv2ls lv2info sord_validate

listed=$(lv2ls)
echo "lv2ls: $listed"
for uri in urn:quenzel:lv2:mono urn:quenzel:lv2:stereo; do
  grep -qx "$uri" <<<"$listed" || fail "lv2ls does not list $uri"
done

# Port lines as "index symbol minimum maximum default", from lv2info's text.
ports() {
  awk '/^\tPort [0-9]+:/ {if (sym != "") print idx, sym, min, max, def; idx=$2; sub(":", "", idx); sym=""; min="-"; max="-"; def="-"}
       /^\t\tSymbol:/ {sym=$2} /^\t\tMinimum:/ {min=$2+0} /^\t\tMaximum:/ {max=$2+0} /^\t\tDefault:/ {def=$2+0}
       END {if (sym != "") print idx, sym, min, max, def}' "$1"
}

controls='type 0 3 0
window 0 4 3
fc1 20 20000 3000
fc2 20 20000 6000
df 20 20000 2000
gain 0 4 1
latency 0 131071 -
valid 0 1 -
phase 0 1 0
enabled 0 1 1
method 0 1 0'

check_plugin() {  # URI AUDIO-PORT-SYMBOLS...
  local uri=$1; shift
  lv2info "$uri" >info.txt 2>warnings.txt || fail "lv2info $uri failed"
  [ ! -s warnings.txt ] || { cat warnings.txt; fail "lv2info printed warnings for $uri"; }
  sed 's/^/    /' info.txt
  local expected="" index=0
  for symbol in "$@"; do expected+="$index $symbol - - -"$'\n'; index=$((index + 1)); done
  while read -r symbol rest; do expected+="$index $symbol $rest"$'\n'; index=$((index + 1)); done <<<"$controls"
  diff <(printf '%s' "$expected") <(ports info.txt) || fail "$uri: ports differ (expected on the left)"
  local latency=$(( $# + 6 ))
  grep -q "Has latency: *yes, reported by port $latency" info.txt || fail "$uri: latency port $latency not reported"
  awk -v p="$latency" '$0 ~ "^\tPort "p":" {on=1} on && /^\tPort / && $0 !~ "^\tPort "p":" {on=0} on' info.txt >latency.txt
  grep -q 'Designation: http://lv2plug.in/ns/lv2core#latency' latency.txt || fail "$uri: no lv2:latency designation"
  grep -q 'lv2core#reportsLatency' latency.txt || fail "$uri: latency port lacks lv2:reportsLatency"
  grep -q 'Extension Data: *http://lv2plug.in/ns/ext/worker#interface' info.txt || fail "$uri: no worker interface"
  for point in '0 = "lowpass"' '3 = "bandstop"' '0 = "hamming"' '4 = "kaiser"' '0 = "linear"' '1 = "minimum"' '0 = "exact"' '1 = "fast"'; do
    grep -qF "$point" info.txt || fail "$uri: scale point $point missing"
  done
  # What hosts show of the plugin, and that run is real-time safe.
  # The project publishes no email or homepage: none is made up.
  for line in 'Author: *The Quenzel developers' \
              'Optional Features: *http://lv2plug.in/ns/lv2core#hardRTCapable'; do
    grep -q "$line" info.txt || fail "$uri: lv2info shows no '$line'"
  done
  if grep -q 'example\.' info.txt; then fail "$uri: a made-up contact"; fi
  for preset in 'Telephone band' '50 Hz hum notch' '60 Hz hum notch' 'Rumble cut'; do
    grep -qE "^[[:space:]]*$preset\$" info.txt || fail "$uri: preset '$preset' missing"
  done
  # The host's bypass: the enabled port, the last.
  awk -v p="$(( $# + 9 ))" '$0 ~ "^\tPort "p":" {on=1} on' info.txt >enabled.txt
  grep -q 'Designation: http://lv2plug.in/ns/lv2core#enabled' enabled.txt || fail "$uri: no lv2:enabled port"
  # Every frequency's range is absolute Hz (hosts scale lv2:sampleRate
  # defaults differently), on a logarithmic scale.
  for symbol in fc1 fc2 df; do
    awk -v s="$symbol" '/^\tPort / {on=0} $0 ~ "Symbol: *"s"$" {on=1} on' info.txt >port.txt
    if grep -q 'lv2core#sampleRate' port.txt; then fail "$uri: $symbol is relative to the sample rate"; fi
    grep -q 'port-props#logarithmic' port.txt || fail "$uri: $symbol is not logarithmic"
  done
  [ "$(grep -c 'Group: ' info.txt)" -eq $(( $# + 8 )) ] || fail "$uri: not every audio and shape port is in a group"
}

check_plugin urn:quenzel:lv2:mono in out
check_plugin urn:quenzel:lv2:stereo in_l in_r out_l out_r

# The vocabularies are the Turtle files of lv2-dev itself, never another
# plugin's bundle: other plugins' mistakes are not ours to report.
mapfile -t vocabularies < <(dpkg-query -L lv2-dev 2>/dev/null | grep '\.ttl$' | while read -r f; do [ -f "$f" ] && echo "$f"; done)
[ ${#vocabularies[@]} -gt 0 ] || fail "no LV2 vocabulary bundles found (lv2-dev)"
bundle=${LV2_PATH%%:*}/quenzel.lv2
echo "\$ sord_validate <${#vocabularies[@]} vocabulary files> $bundle/*.ttl"
sord_validate "${vocabularies[@]}" "$bundle"/*.ttl >validate.txt 2>&1 || { cat validate.txt; fail "sord_validate failed"; }
tail -n 1 validate.txt
grep -q '^Found 0 errors' validate.txt || { cat validate.txt; fail "sord_validate found errors"; }
[ "$(grep -c -i warn validate.txt)" -eq 0 ] || { cat validate.txt; fail "sord_validate warned"; }
