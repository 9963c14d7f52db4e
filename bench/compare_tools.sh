#!/usr/bin/env bash
# End to end, as a user would run them: `quenzel filter` against sox and
# scipy on a generated 10-minute stereo 44.1 kHz file, 16-bit and float,
# timed with hyperfine in one run so that the ratios compare.
#
# Usage: bench/compare_tools.sh [QUENZEL_BINARY] [OUTPUT_DIR]
#   QUENZEL_BINARY  default build/release/apps/quenzel/quenzel
#   OUTPUT_DIR      default build/compare (the sound files, ~300 MB, and
#                   the tables: compare.md, one hyperfine table per case)
# Environment: QUENZEL_COMPARE_SECONDS (default 600) shortens the file;
#   QUENZEL_COMPARE_RUNS (default 3) runs per command (slow ones: 1).
#
# The filters, the same kernel for every tool:
#   default  the library's load-time default: 45-tap rectangular-window
#            lowpass at 3 kHz (sox: sinc -b 0 -n 45 -3000)
#   2205     Kaiser (β 6.76) lowpass at 3 kHz, dF 200 Hz: 2205 taps
#   22051    the same with dF 20 Hz: 22051 taps
# quenzel runs each with --method direct on one thread and on all cores,
# and with --method fft; sox (sinc -b 6.76 -n N) convolves by FFT; scipy
# (Debian's /usr/bin/python3) runs oaconvolve, and lfilter (direct form)
# where it finishes in reasonable time (the default filter only).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
quenzel=${1:-build/release/apps/quenzel/quenzel}
out=${2:-build/compare}
seconds=${QUENZEL_COMPARE_SECONDS:-600}
runs=${QUENZEL_COMPARE_RUNS:-3}
python=/usr/bin/python3
mkdir -p "$out"

for tool in sox hyperfine "$python"; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (./dev deps installs it)" >&2; exit 1; }
done

# Pink-ish noise at -6 dBFS, the same samples in both formats.
if [ ! -f "$out/in16.wav" ] || [ "$(soxi -D "$out/in16.wav")" != "$(printf '%.6f' "$seconds")" ]; then
  sox -n -r 44100 -c 2 -b 16 "$out/in16.wav" synth "$seconds" pinknoise vol 0.5
  sox "$out/in16.wav" -e floating-point -b 32 "$out/inf32.wav"
fi

# Does this quenzel have the method and thread options?
have_quenzel=0
if [ -x "$quenzel" ] && "$quenzel" filter --help 2>&1 | grep -q -- '--method'; then
  have_quenzel=1
else
  echo "note: $quenzel has no 'filter --method'; quenzel rows are left out" >&2
fi

scipy_script=$here/compare_scipy.py
summary=$out/compare.md
: > "$summary"

# One hyperfine table per (filter, format).
measure() {
  local label=$1 format=$2 taps=$3 qargs=$4 sincargs=$5
  local input=$out/in$format.wav
  local encoding="-b 16"
  [ "$format" = f32 ] && encoding="-e floating-point -b 32"
  local cmds=() names=()
  local slow=$runs
  if [ "$have_quenzel" -eq 1 ]; then
    names+=("quenzel direct, 1 thread") cmds+=("$quenzel filter $qargs --method direct --threads 1 $input $out/q.wav")
    names+=("quenzel direct, all cores") cmds+=("$quenzel filter $qargs --method direct $input $out/q.wav")
    names+=("quenzel fft") cmds+=("$quenzel filter $qargs --method fft $input $out/q.wav")
  fi
  names+=("sox sinc") cmds+=("sox $input $encoding $out/s.wav sinc $sincargs")
  names+=("scipy oaconvolve") cmds+=("$python $scipy_script oaconvolve $taps $input $out/p.wav")
  if [ "$taps" -lt 1000 ]; then
    names+=("scipy lfilter") cmds+=("$python $scipy_script lfilter $taps $input $out/p.wav")
  fi
  [ "$taps" -gt 10000 ] && slow=1
  local args=()
  for i in "${!cmds[@]}"; do args+=(-n "${names[$i]}" "${cmds[$i]}"); done
  echo "== $label, $format" >&2
  hyperfine --style basic --runs "$slow" --export-markdown "$out/$label-$format.md" "${args[@]}" >&2
  { echo "### $label, $format"; echo; cat "$out/$label-$format.md"; echo; } >> "$summary"
}

for format in 16 f32; do
  measure default "$format" 45 "" "-b 0 -n 45 -3000"
  measure kaiser2205 "$format" 2205 "--window kaiser --df 200" "-b 6.76 -n 2205 -3000"
  measure kaiser22051 "$format" 22051 "--window kaiser --df 20" "-b 6.76 -n 22051 -3000"
done
{
  echo "Machine: $(nproc) cores; load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
} >> "$summary"
cat "$summary"
