#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# The plugins in real time beside jconvolver, on a JACK server with the dummy
# driver at 44.1 kHz and 64-frame periods: the same 22051-tap stereo kernel
# (Kaiser lowpass, dF 20 Hz) in Quenzel's stereo LV2 plugin under jalv, by
# the exact and the fast method, in jconvolver (zita-convolver) and in x42's
# zero-latency convolver (zeroconvolv, x42-plugins) under jalv. For one
# instance and for a chain of four: the server's xruns, its mean and peak
# DSP load, and the CPU time the hosts' processes took. Then the xruns while
# a running instance changes from a short kernel to the 22051-tap one.
#   jack_compare.sh BUILD_DIR [SECONDS]     (./dev bench runs it)
# Measure on an idle machine: other work on the cores shows up as xruns.
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-20}
settle=$(( seconds < 5 ? 1 : 2 ))
probe=$build/plugins/tests/jack_load_probe
reference=$build/plugins/tests/engine_reference
for tool in jackd jalv jconvolver jack_connect jack_lsp; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (./dev installs it)" >&2; exit 1; }
done
export LV2_PATH=$build/lib/lv2:/usr/lib/lv2
work=$(mktemp -d "${TMPDIR:-/tmp}/quenzel-jack-compare.XXXXXX")
server=quenzel-bench-$$
export JACK_DEFAULT_SERVER=$server JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
pids=()
consoles=()
stop_all() {
  for fd in "${consoles[@]}"; do exec {fd}>&-; done
  consoles=()
  sleep 0.3
  local pid alive
  for pid in "${pids[@]:1}"; do kill "$pid" 2>/dev/null || true; done
  # A client stuck in its JACK shutdown (a loaded machine's server may stall
  # it) is killed outright after three seconds, so the run cannot hang here.
  for _ in $(seq 30); do
    alive=0
    for pid in "${pids[@]:1}"; do kill -0 "$pid" 2>/dev/null && alive=1; done
    [ "$alive" = 0 ] && break
    sleep 0.1
  done
  for pid in "${pids[@]:1}"; do kill -9 "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  pids=("${pids[0]}")
}
cleanup() {
  stop_all
  kill "${pids[0]}" 2>/dev/null || true
  wait "${pids[0]}" 2>/dev/null || true
  rm -rf "$work"
}
cd "$work"

# Real-time scheduling where the system grants it, as a live setup has it.
mode=realtime
jackd -R -n "$server" -d dummy -r 44100 -p 64 >jackd.log 2>&1 &
pids=($!)
trap cleanup EXIT
if ! timeout 10 jack_wait -s "$server" -w -t 8 >/dev/null 2>&1; then
  wait "${pids[0]}" 2>/dev/null || true
  mode="no real-time scheduling"
  jackd --no-realtime -n "$server" -d dummy -r 44100 -p 64 >jackd.log 2>&1 &
  pids=($!)
  timeout 10 jack_wait -s "$server" -w -t 8 >/dev/null 2>&1 || { cat jackd.log >&2; echo "no JACK server can start here" >&2; exit 3; }
fi

set_words=(type=0 window=4 fc1=1000 df=20)
"$reference" kernel 44100 "${set_words[@]}" kernel.wav >/dev/null

# Port names: zeroconvolv numbers its ports, the others name the sides.
in_port() { case $1 in zc*) echo "$1:in_$2" ;; *) echo "$1:in_$([ "$2" = 1 ] && echo l || echo r)" ;; esac; }
out_port() { case $1 in zc*) echo "$1:out_$2" ;; *) echo "$1:out_$([ "$2" = 1 ] && echo l || echo r)" ;; esac; }

wait_ports() {  # CLIENT
  for _ in $(seq 100); do
    timeout 5 jack_lsp 2>/dev/null | grep -qx "$(out_port "$1" 2)" && return 0
    sleep 0.1
  done
  echo "$1 did not register its ports" >&2
  exit 1
}

start_jalv() {  # NAME METHOD [SET WORDS...]
  local name=$1 method=$2; shift 2
  local words=("$@")
  [ ${#words[@]} -gt 0 ] || words=("${set_words[@]}")
  local controls=(-c "method=$method")
  for w in "${words[@]}"; do controls+=(-c "$w"); done
  rm -f "$name.console"; mkfifo "$name.console"
  jalv -p -x -n "$name" "${controls[@]}" urn:quenzel:lv2:stereo <"$name.console" >"$name.log" 2>&1 &
  pids+=($!)
  local fd
  exec {fd}>"$name.console"
  consoles+=("$fd")
  wait_ports "$name"
}

start_jconvolver() {  # NAME
  cat >"$1.conf" <<CONF
/convolver/new 2 2 64 22051
/input/name 1 in_l
/input/name 2 in_r
/output/name 1 out_l
/output/name 2 out_r
/impulse/read 1 1 1 0 0 0 1 $work/kernel.wav
/impulse/read 2 2 1 0 0 0 1 $work/kernel.wav
CONF
  jconvolver -N "$1" "$1.conf" >"$1.log" 2>&1 &
  pids+=($!)
  wait_ports "$1"
}

# x42's zero-latency convolver, its impulse response given as the state
# jalv loads (-l): the same kernel, one channel applied to both sides.
zeroconvolv=http://gareus.org/oss/lv2/zeroconvolv#Stereo
start_zeroconvolv() {  # NAME
  mkdir -p zc-state
  cat >zc-state/manifest.ttl <<TTL
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .
<state.ttl> a pset:Preset ; lv2:appliesTo <$zeroconvolv> ; rdfs:seeAlso <state.ttl> .
TTL
  cat >zc-state/state.ttl <<TTL
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .
<> a pset:Preset ; lv2:appliesTo <$zeroconvolv> ;
  state:state [ <http://gareus.org/oss/lv2/zeroconvolv#ir> <file://$work/kernel.wav> ] .
TTL
  # jalv quits at the end of its console's input: a pipe kept open.
  rm -f "$1.console"; mkfifo "$1.console"
  jalv -x -n "$1" -l "$work/zc-state" "$zeroconvolv" <"$1.console" >"$1.log" 2>&1 &
  pids+=($!)
  local fd
  exec {fd}>"$1.console"
  consoles+=("$fd")
  wait_ports "$1"
}

chain() {  # CLIENTS...: system capture through each in turn to system playback
  local from=(system:capture_1 system:capture_2)
  for client in "$@"; do
    timeout 10 jack_connect "${from[0]}" "$(in_port "$client" 1)"
    timeout 10 jack_connect "${from[1]}" "$(in_port "$client" 2)"
    from=("$(out_port "$client" 1)" "$(out_port "$client" 2)")
  done
  timeout 10 jack_connect "${from[0]}" system:playback_1
  timeout 10 jack_connect "${from[1]}" system:playback_2
}

cpu_ticks() {  # PIDS...: user and system time of the processes, in clock ticks (none if one quit)
  local total=0 ticks
  for pid in "$@"; do
    ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null) || return 0
    total=$((total + ticks))
  done
  echo "$total"
}

measure() {  # LABEL: the clients started last, for $seconds
  local clients=("${pids[@]:1}")
  sleep "$settle"  # designs done, partitions set up
  local before after
  before=$(cpu_ticks "${clients[@]}")
  timeout $((seconds + 20)) "$probe" "$seconds" >probe.txt
  after=$(cpu_ticks "${clients[@]}")
  if [ -z "$before" ] || [ -z "$after" ]; then
    # A client that JACK dropped or that crashed. A peer's quitting (JACK
    # drops clients that miss their deadline on a loaded machine) leaves its
    # row empty; one of ours fails the run.
    case $1 in
      Quenzel*) echo "$1: a jalv instance quit during the measurement" >&2; tail -n 5 ./*.log >&2; exit 1 ;;
      *) echo "| $1 | quit during the measurement | | | |"; return 0 ;;
    esac
  fi
  local ticks
  ticks=$(getconf CLK_TCK)
  awk -v label="$1" -v cpu=$(( after - before )) -v tck="$ticks" -v s="$seconds" '
    /^xruns/ {x=$2} /^dsp_load/ {m=$3; p=$5}
    END {printf "| %s | %.1f %% | %.1f %% | %.2f s | %d |\n", label, m, p, cpu / tck, x}' probe.txt
}

echo "JACK dummy driver, 44100 Hz, 64 frames per period ($mode), ${seconds} s each, 22051-tap stereo kernel"
echo
echo "| host | DSP load, mean | DSP load, peak | CPU time | xruns |"
echo "|---|---|---|---|---|"
rows=(exact fast jconvolver)
if [ -e /usr/lib/lv2/zeroconvo.lv2/manifest.ttl ]; then rows+=(zeroconvolv); fi
for row in "${rows[@]}"; do
  for count in 1 4; do
    names=()
    for i in $(seq "$count"); do
      case $row in
        jconvolver) name=q${row}${count}x$i; start_jconvolver "$name" ;;
        zeroconvolv) name=zc${count}x$i; start_zeroconvolv "$name" ;;
        *) name=q${row}${count}x$i; start_jalv "$name" $([ "$row" = fast ] && echo 1 || echo 0) ;;
      esac
      names+=("$name")
    done
    chain "${names[@]}"
    label="Quenzel, $row"
    [ "$row" = jconvolver ] && label="jconvolver"
    [ "$row" = zeroconvolv ] && label="x42 zeroconvolv"
    [ "$count" -gt 1 ] && label="$label, $count chained"
    measure "$label"
    stop_all
  done
done

echo
echo "| a running instance changes to the 22051-tap kernel | xruns in 4 s | latency reported after |"
echo "|---|---|---|"
for method in 0 1; do
  start_jalv qchange $method type=0 window=4 fc1=1000 df=2000
  chain qchange
  sleep 1
  timeout 30 "$probe" 4 >probe.txt &
  probe_pid=$!
  sleep 1
  echo "df = 20" >&"${consoles[0]}"
  wait "$probe_pid"
  echo monitors >&"${consoles[0]}"
  stop_all  # jalv writes its log out as it exits
  latency=$( (grep -o 'latency = [0-9.]*' qchange.log || true) | tail -n 1 | awk '{print $3 + 0}')
  echo "| Quenzel, $([ $method = 1 ] && echo fast || echo exact) | $(awk '/^xruns/ {print $2}' probe.txt) | ${latency:-none} |"
done
