#!/usr/bin/env bash
# lv2ls, lv2info and sord_validate read the bundle as hosts do: both URIs,
# every port with its symbol, range and default, the latency port, no
# warnings, and Turtle that validates against the installed LV2 vocabularies.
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
fc1 0 24000 3000
fc2 0 24000 0
df 20 24000 2000
gain 0 4 1
latency 0 32767 -
valid 0 1 -'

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
  for point in '0 = "lowpass"' '3 = "bandstop"' '0 = "hamming"' '4 = "kaiser"'; do
    grep -qF "$point" info.txt || fail "$uri: scale point $point missing"
  done
}

check_plugin urn:quenzel:lv2:mono in out
check_plugin urn:quenzel:lv2:stereo in_l in_r out_l out_r

bundle=${LV2_PATH%%:*}/quenzel.lv2
echo "\$ sord_validate <the LV2 vocabularies in /usr/lib/lv2> $bundle/*.ttl"
sord_validate $(find /usr/lib/lv2 -name '*.ttl') "$bundle"/*.ttl >validate.txt 2>&1 || { cat validate.txt; fail "sord_validate failed"; }
tail -n 1 validate.txt
grep -q '^Found 0 errors' validate.txt || { cat validate.txt; fail "sord_validate found errors"; }
[ "$(grep -c -i warn validate.txt)" -eq 0 ] || { cat validate.txt; fail "sord_validate warned"; }
