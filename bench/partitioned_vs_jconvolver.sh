#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# The partitioned method against jconvolver (zita-convolver), side by side on
# one JACK server (the dummy backend, 48 kHz, 64-frame periods) with the
# same 22051-tap kernel and the same input (jack_simple_client's tone), for
# 1 and 2 channels. Each client's CPU time is the sum over its threads of
# /proc/PID/task/*/schedstat (nanoseconds, every thread jconvolver starts
# included), read over the same interval; the load is that over the wall time.
# A third client, the same program on a 1-tap kernel, shows what a client
# costs before it convolves (JACK's wake-ups and the copies).
# jconvolver plans its transforms with FFTW_MEASURE (-M), its fastest.
# Prints a Markdown table.
#   bench/partitioned_vs_jconvolver.sh BUILD_DIR [SECONDS]
set -eu
build=${1:?usage: bench/partitioned_vs_jconvolver.sh BUILD_DIR [SECONDS]}
seconds=${2:-20}
client=$build/bench/quenzel_jack_partitioned
for tool in jackd jconvolver jack_simple_client jack_connect jack_wait; do
  command -v "$tool" >/dev/null || { echo "$tool not found (Debian: jackd2, jconvolver)" >&2; exit 1; }
done
[ -x "$client" ] || { echo "$client not built (libjack-jackd2-dev, libsndfile1-dev)" >&2; exit 1; }

work=$(mktemp -d)
pids=""
cleanup() {
  for p in $pids; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# The kernel, and a 1-tap one (the system interpreter has Debian's numpy and soundfile).
/usr/bin/python3 "$(dirname "$0")/make_kernel.py" "$work/kernel.wav" 22051 48000
/usr/bin/python3 "$(dirname "$0")/make_kernel.py" "$work/kernel1.wav" 1 48000

export JACK_DEFAULT_SERVER="quenzel_bench_$$"
jackd -n "$JACK_DEFAULT_SERVER" -r -d dummy -r 48000 -p 64 >"$work/jackd.log" 2>&1 &
pids="$pids $!"
jack_wait -w -t 10 >/dev/null 2>&1
jack_simple_client >"$work/tone.log" 2>&1 &
pids="$pids $!"

cpu_ns() {  # CPU time of every thread of process $1
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f\n", s}'
}

echo "| channels | quenzel partitioned: load | jconvolver: load | ratio (quenzel / jconvolver) | a 1-tap client: load |"
echo "|---|---|---|---|---|"
for channels in 1 2; do
  conf=$work/jconv$channels.conf
  echo "/convolver/new $channels $channels 64 22051 1.0" >"$conf"
  c=1
  while [ "$c" -le "$channels" ]; do
    echo "/impulse/read $c $c 1 0 0 0 1 $work/kernel.wav" >>"$conf"
    c=$((c + 1))
  done
  jconvolver -M -N jconv$channels -s "$JACK_DEFAULT_SERVER" "$conf" >"$work/jconv$channels.log" 2>&1 &
  jconv=$!
  pids="$pids $jconv"
  mkfifo "$work/stdin$channels"
  "$client" quenzel$channels "$work/kernel.wav" "$channels" <"$work/stdin$channels" >"$work/quenzel$channels.log" 2>&1 &
  ours=$!
  pids="$pids $ours"
  "$client" copy$channels "$work/kernel1.wav" "$channels" <"$work/stdin$channels" >"$work/copy$channels.log" 2>&1 &
  copy=$!
  pids="$pids $copy"
  exec 9>"$work/stdin$channels"
  # jconvolver plans its transforms before it registers its ports.
  waited=0
  until jack_lsp 2>/dev/null | grep -q "^jconv$channels:in-$channels\$" &&
        jack_lsp 2>/dev/null | grep -q "^copy$channels:in_$channels\$"; do
    waited=$((waited + 1))
    [ "$waited" -le 120 ] || { echo "the clients did not start:" >&2; cat "$work"/*.log >&2; exit 1; }
    sleep 0.5
  done
  c=1
  while [ "$c" -le "$channels" ]; do
    port=jack_simple_client:output$(( (c - 1) % 2 + 1 ))
    jack_connect "$port" "jconv$channels:in-$c"
    jack_connect "$port" "quenzel$channels:in_$c"
    jack_connect "$port" "copy$channels:in_$c"
    c=$((c + 1))
  done
  sleep 2
  q0=$(cpu_ns "$ours"); j0=$(cpu_ns "$jconv"); k0=$(cpu_ns "$copy"); t0=$(date +%s%N)
  sleep "$seconds"
  q1=$(cpu_ns "$ours"); j1=$(cpu_ns "$jconv"); k1=$(cpu_ns "$copy"); t1=$(date +%s%N)
  if ! kill -0 "$ours" || ! kill -0 "$jconv" || ! kill -0 "$copy"; then
    echo "a client died:" >&2
    cat "$work"/*.log >&2
    exit 1
  fi
  awk -v q=$((q1 - q0)) -v j=$((j1 - j0)) -v k=$((k1 - k0)) -v t=$((t1 - t0)) -v c="$channels" \
    'BEGIN { printf "| %d | %.3f %% | %.3f %% | %.2f× | %.3f %% |\n", c, 100 * q / t, 100 * j / t, q / j, 100 * k / t }'
  exec 9>&-
  kill "$jconv" "$ours" "$copy" 2>/dev/null || true
  wait "$jconv" "$ours" "$copy" 2>/dev/null || true
done
