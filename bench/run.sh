#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Runs the benchmark suite and writes its results as a Markdown table.
# Usage: bench/run.sh BUILD_DIR [benchmark options...]
#   e.g. bench/run.sh build/release --benchmark_filter='N:221/'
# Writes BUILD_DIR/bench/results.json and BUILD_DIR/bench/results.md and
# prints the tables: medians (and best) of QUENZEL_BENCH_REPETITIONS (default 5)
# repetitions, run in random order so that load from other processes spreads
# evenly over all benchmarks. Then the thread scaling of the engine's pool
# (BUILD_DIR/bench/threads.json, threads.md; QUENZEL_BENCH_THREADS=0 skips it,
# QUENZEL_BENCH_THREADS_FILTER selects its benchmarks).
set -eu
build=${1:?usage: bench/run.sh BUILD_DIR [benchmark options...]}
shift
here=$(cd "$(dirname "$0")" && pwd)
bench=$build/bench/quenzel_bench
[ -x "$bench" ] || { echo "$bench not built (is libbenchmark-dev installed?)" >&2; exit 1; }
json=$build/bench/results.json
table=$build/bench/results.md
"$bench" --benchmark_repetitions="${QUENZEL_BENCH_REPETITIONS:-5}" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_min_time="${QUENZEL_BENCH_MIN_TIME:-0.1}" \
    --benchmark_out="$json" --benchmark_out_format=json "$@" >&2
python3 "$here/table.py" "$json" > "$table"
cat "$table"
echo "table written to $table" >&2

threads=$build/bench/quenzel_threads_bench
if [ "${QUENZEL_BENCH_THREADS:-1}" != 0 ] && [ -x "$threads" ]; then
    "$threads" --benchmark_filter="${QUENZEL_BENCH_THREADS_FILTER:-scaling/}" \
        --benchmark_repetitions="${QUENZEL_BENCH_REPETITIONS:-5}" \
        --benchmark_enable_random_interleaving=true \
        --benchmark_out="$build/bench/threads.json" --benchmark_out_format=json >&2
    python3 "$here/threads_table.py" "$build/bench/threads.json" > "$build/bench/threads.md"
    echo
    cat "$build/bench/threads.md"
    echo "table written to $build/bench/threads.md" >&2
fi
