#!/bin/sh
# Runs the benchmark suite and writes its results as a Markdown table.
# Usage: bench/run.sh BUILD_DIR [benchmark options...]
#   e.g. bench/run.sh build/release --benchmark_filter='N:221/'
# Writes BUILD_DIR/bench/results.json and BUILD_DIR/bench/results.md and
# prints the table: medians (and best) of QUENZEL_BENCH_REPETITIONS (default 5)
# repetitions, run in random order so that load from other processes spreads
# evenly over all benchmarks.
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
