#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Real time: a JACK server on the dummy driver, jalv running the stereo
# plugin with a bandpass set, and jack_tone_probe playing a three-tone
# signal through it and recording what comes out. The recording must be
# the engine's output for that tone, bit for bit, the in-band tone kept and
# the others cut; jalv must report the set's latency to JACK. Then the set
# is changed live on jalv's console (jalv designs it on its worker thread)
# and the same must hold for the new set.
#   jalv_smoke.sh JACK_TONE_PROBE RECORDING.wav
# Skipped (exit 77) only when no JACK server can start here at all.
source "$(dirname "$0")/common.sh"
require jackd jack_wait jack_lsp jalv

probe=$1
recording=$2
server=quenzel-test-$$
export JACK_DEFAULT_SERVER=$server JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
pids=()
cleanup() {
  exec 3>&- 2>/dev/null || true  # EOF on jalv's console: it exits by itself
  sleep 0.2
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Not real-time scheduling: a CI machine may not grant it. Synchronous mode:
# the server waits for every client in each cycle, so a busy machine
# delays cycles instead of passing on outputs a cycle late. Cycles of 1024
# frames (21 ms) leave a loaded machine room to keep time.
jackd --no-realtime --sync -n "$server" -d dummy -r 48000 -p 1024 >jackd.log 2>&1 &
pids+=($!)
if ! timeout 10 jack_wait -s "$server" -w -t 8 >/dev/null 2>&1; then
  cat jackd.log
  echo "SKIP: jackd cannot start a dummy-driver server in this environment"
  exit 77
fi
echo "jackd (dummy driver, 48000 Hz, 1024 frames) is running as $server"

set=(type=2 window=1 fc1=300 fc2=3000 df=500 gain=1)
controls=()
for assignment in "${set[@]}"; do controls+=(-c "$assignment"); done
mkfifo console
timeout 170 jalv -p -x -n quenzel_jalv "${controls[@]}" urn:quenzel:lv2:stereo <console >jalv.log 2>&1 &
jalv_pid=$!
pids+=($jalv_pid)
exec 3>console
for _ in $(seq 100); do
  jack_lsp 2>/dev/null | grep -q '^quenzel_jalv:out_r$' && break
  sleep 0.1
done
jack_lsp 2>/dev/null | grep -q '^quenzel_jalv:out_r$' || { cat jalv.log; fail "jalv did not register its ports"; }

run timeout 60 "$probe" quenzel_jalv 1.0 "$recording" "${set[@]}"

# Live: to a bandstop with the Kaiser window, three commands in a row.
printf '%s\n' 'type = 3' 'fc2 = 6000' 'window = 4' >&3
run timeout 60 "$probe" quenzel_jalv 1.0 "${recording%.wav}_changed.wav" \
  type=3 window=4 fc1=300 fc2=6000 df=500 gain=1
echo monitors >&3
sleep 0.3
exec 3>&-
wait "$jalv_pid" || fail "jalv failed when its console closed"
echo "jalv printed:"
sed 's/^/    /' jalv.log
grep -q 'latency = 480' jalv.log || fail "jalv's monitors do not show the latency of 480 frames"
echo "recordings kept in $recording and ${recording%.wav}_changed.wav"
