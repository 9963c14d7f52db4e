#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# End to end, as a user would run them: `quenzel filter` beside sox,
# sndfile-convert, ffmpeg's afir and scipy on a generated 10-minute stereo
# 44.1 kHz file, 16-bit and float, timed by hyperfine in one run per job so
# that the ratios compare, and each target of the CLI judged met or missed.
#
# Usage: bench/compare_tools.sh [QUENZEL_BINARY] [OUTPUT_DIR]
#   QUENZEL_BINARY  default build/release/apps/quenzel/quenzel
#   OUTPUT_DIR      default build/compare (the sound files, ~300 MB, and the
#                   tables: compare.md, one hyperfine table per job)
# Environment: QUENZEL_COMPARE_SECONDS (default 600) shortens the file;
#   QUENZEL_COMPARE_RUNS (default 5) runs per command.
#
# The jobs, the same kernel for every tool:
#   copy      no filter: quenzel --taps 1 --dither none, sox and
#             sndfile-convert copying the file
#   default   the library's load-time default: 45-tap rectangular-window
#             lowpass at 3 kHz (sox: sinc -b 0 -n 45 -3000)
#   kaiser2205  Kaiser (beta 6.76) lowpass at 3 kHz, dF 200 Hz: 2205 taps,
#             exact (direct form) on every core
#   fft22051  the same with dF 20 Hz, 22051 taps, quenzel --method fft
# sox convolves by FFT; ffmpeg's afir (partitioned FFT) takes the kernel as a
# stereo impulse response (the same taps per channel), its gain left alone; scipy (Debian's
# /usr/bin/python3) runs oaconvolve.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
quenzel=${1:-build/release/apps/quenzel/quenzel}
out=${2:-build/compare}
seconds=${QUENZEL_COMPARE_SECONDS:-600}
runs=${QUENZEL_COMPARE_RUNS:-5}
python=/usr/bin/python3
mkdir -p "$out"

for tool in sox soxi sndfile-convert ffmpeg hyperfine "$python" "$quenzel"; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (./dev deps installs it)" >&2; exit 1; }
done

# Pink-ish noise at -6 dBFS, the same samples in both formats.
if [ ! -f "$out/in16.wav" ] || [ "$(soxi -D "$out/in16.wav")" != "$(printf '%.6f' "$seconds")" ]; then
  sox -n -r 44100 -c 2 -b 16 "$out/in16.wav" synth "$seconds" pinknoise vol 0.5
  sox "$out/in16.wav" -e floating-point -b 32 "$out/inf32.wav"
fi

# The kernels as impulse responses for afir, designed by quenzel itself: one
# channel of the kernel per channel of the sound, so that afir writes stereo
# from stereo as the others do (irfmt=mono would write one channel).
impulse_response() {
  local name=$1; shift
  [ -f "$out/$name-stereo.wav" ] && return
  "$quenzel" design -q --fs 44100 "$@" --save-taps "$out/$name.npy"
  "$python" -c "import sys, numpy, soundfile; h = numpy.load(sys.argv[1]); soundfile.write(sys.argv[2], numpy.stack([h, h], 1), 44100, subtype='FLOAT')" \
    "$out/$name.npy" "$out/$name-stereo.wav"
}
impulse_response ir45
impulse_response ir2205 --window kaiser --df 200
impulse_response ir22051 --window kaiser --df 20

scipy_script=$here/compare_scipy.py
summary=$out/compare.md
: > "$summary"

# One hyperfine run per (job, format); the commands' names are what the
# targets below look up.
measure() {
  local job=$1 format=$2 qargs=$3 sincargs=$4 ir=$5 taps=$6
  local input=$out/in$format.wav
  local encoding="-b 16" codec=pcm_s16le
  [ "$format" = f32 ] && encoding="-e floating-point -b 32" codec=pcm_f32le
  local names=() cmds=()
  names+=("quenzel") cmds+=("$quenzel filter -q $qargs $input $out/q.wav")
  if [ "$job" = copy ]; then
    names+=("sox") cmds+=("sox $input $encoding $out/s.wav")
    names+=("sndfile-convert") cmds+=("sndfile-convert $input $out/c.wav")
  else
    names+=("sox") cmds+=("sox $input $encoding $out/s.wav sinc $sincargs")
    names+=("ffmpeg afir") cmds+=("ffmpeg -nostdin -loglevel error -y -i $input -i $out/$ir-stereo.wav -lavfi '[0:a][1:a]afir=gtype=none:irfmt=input' -c:a $codec $out/f.wav")
    names+=("scipy oaconvolve") cmds+=("$python $scipy_script oaconvolve $taps $input $out/p.wav")
  fi
  local args=()
  for i in "${!cmds[@]}"; do args+=(-n "${names[$i]}" "${cmds[$i]}"); done
  echo "== $job, $format" >&2
  hyperfine --style basic --warmup 1 --runs "$runs" --export-markdown "$out/$job-$format.md" \
    --export-json "$out/$job-$format.json" "${args[@]}" >&2
  { echo "### $job, $format"; echo; cat "$out/$job-$format.md"; echo; } >> "$summary"
}

for format in 16 f32; do
  measure copy "$format" "--taps 1 --dither none" "" "" 0
  measure default "$format" "" "-b 0 -n 45 -3000" ir45 45
  measure kaiser2205 "$format" "--window kaiser --df 200" "-b 6.76 -n 2205 -3000" ir2205 2205
  measure fft22051 "$format" "--window kaiser --df 20 --method fft" "-b 6.76 -n 22051 -3000" ir22051 22051
done

# Each target: quenzel's mean time over the peer's, met or missed.
"$python" - "$out" >> "$summary" <<'PY'
import json, sys
out = sys.argv[1]
def mean(job, fmt, name):
    results = json.load(open(f"{out}/{job}-{fmt}.json"))["results"]
    return next(r["mean"] for r in results if r["command"] == name)
targets = [
    ("copy", "sndfile-convert", 0.7, "at most 0.7x sndfile-convert's time"),
    ("default", "sox", 0.7, "at most 0.7x sox's time"),
    ("kaiser2205", "sox", 1.0, "exact on all cores, no slower than sox"),
    ("fft22051", "sox", 0.5, "--method fft at least 2x faster than sox"),
    ("fft22051", "ffmpeg afir", 1.0, "--method fft no slower than ffmpeg afir"),
]
print("### Targets\n")
print("| job | format | target | quenzel s | peer s | ratio | |")
print("|---|---|---|---:|---:|---:|---|")
for job, peer, limit, text in targets:
    for fmt, label in (("16", "16-bit"), ("f32", "float")):
        q, p = mean(job, fmt, "quenzel"), mean(job, fmt, peer)
        verdict = "met" if q <= limit * p else "missed"
        print(f"| {job} | {label} | {text} | {q:.3f} | {p:.3f} | {q / p:.2f} | {verdict} |")
print()
PY
{
  echo "Machine: $(nproc) cores; load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
} >> "$summary"
cat "$summary"
