#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Real time at 64-frame periods (plugins/bench/jack_compare.sh, short): the
# stereo plugin under jalv, exact and fast, one instance and four chained,
# beside jconvolver on the same 22051-tap kernel, and a live change to that
# kernel. Prints the xruns, DSP load and CPU time of each; fails unless every
# row was measured and jalv reports the new kernel's latency after the
# change. The counts themselves are reported, not judged: a shared machine's
# other work shows up as xruns (./dev bench measures at length).
#   jack_realtime.sh BUILD_DIR
# Skipped (exit 77) only when no JACK server can start here at all.
source "$(dirname "$0")/common.sh"
require jackd jack_wait jalv jconvolver

if ! bash "$(dirname "$0")/../../bench/jack_compare.sh" "$1" 2 >table.md 2>errors.txt; then
  cat table.md errors.txt
  grep -q "no JACK server can start here" errors.txt && { echo "SKIP: no JACK server can start here"; exit 77; }
  fail "the real-time comparison failed"
fi
cat table.md
measured='[^|]*\| [0-9.]+ % \| [0-9.]+ % \| [0-9.]+ s \| [0-9]+ \|$'
for row in 'Quenzel, exact ' 'Quenzel, exact, 4 chained' 'Quenzel, fast ' 'Quenzel, fast, 4 chained'; do
  grep -qE "^\| $row$measured" table.md || fail "no measurement for $row"
done
# The peer is measured too, unless JACK dropped it (a client that misses its
# deadline on a loaded machine is dropped, and jconvolver then quits).
for row in 'jconvolver ' 'jconvolver, 4 chained'; do
  grep -qE "^\| $row($measured| \| quit during the measurement)" table.md || fail "no measurement for $row"
  grep -qE "^\| $row \| quit" table.md && echo "note: $row quit during its measurement"
done
for method in exact fast; do
  grep -qE "^\| Quenzel, $method \| [0-9]+ \| 11025 \|$" table.md || fail "$method: no xrun count, or not the new latency after the change"
done
