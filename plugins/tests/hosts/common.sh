# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Sourced by every host test. CTest sets:
#   LV2_PATH, LADSPA_PATH   the build tree's plugins (installed layout)
#   ENGINE_REFERENCE        engine_reference (the engine's own output)
set -euo pipefail

work=$(mktemp -d "${TMPDIR:-/tmp}/quenzel-host-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }

require() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (./dev installs it)"
  done
}

# Runs a host and shows what it printed (kept in host.log); fails when it
# fails.
run() {
  echo "\$ $*"
  local status=0
  "$@" >host.log 2>&1 || status=$?
  sed 's/^/    /' host.log
  [ "$status" -eq 0 ] || fail "$1 exited with $status"
}

# Every sample of $1 equal to $2 (bit for bit, or within --tolerance T).
same() {
  echo "compare $1 with $2 ${3:-} ${4:-}"
  "$ENGINE_REFERENCE" compare "$@" | sed 's/^/    /'
  [ "${PIPESTATUS[0]}" -eq 0 ] || fail "$1 differs from $2"
}

# The engine's output for a set given as SYMBOL=VALUE words.
reference() {
  "$ENGINE_REFERENCE" filter "$@" >/dev/null
}

# Test signals made by sox, float32 WAV: white noise and a tone of its own
# in each channel, so that no two channels are alike. sox puts every sample
# on the 2^-24 grid that its 32-bit integer format rounds to; -R makes the
# noise the same on every run.
make_signal() {  # FILE CHANNELS RATE SECONDS
  local parts=()
  for c in $(seq "$2"); do
    sox -R -n -r "$3" -c 1 -b 32 -e floating-point "part$c.wav" \
      synth "$4" whitenoise synth "$4" sine mix $((300 * c + 140)) gain -$((8 + c))
    parts+=("part$c.wav")
  done
  if [ "$2" -eq 1 ]; then mv part1.wav "$1"; else sox -M "${parts[@]}" "$1"; fi
  rm -f part*.wav
}
