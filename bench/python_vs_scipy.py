#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""quenzel for Python against scipy.signal, in one process, and
quenzel.dask on a LocalCluster against one process.

Usage (Debian's /usr/bin/python3, with quenzel importable):
    bench/python_vs_scipy.py [--frames-log2 22] [--taps 221,2205,22051] [--repeat 3]
    bench/python_vs_scipy.py --dask [--dask-samples-log2 25] [--dask-taps 22051] [--workers 4]
    bench/python_vs_scipy.py --dask-graph [--graph-chunks 16000] [--dask-taps 22051] [--repeat 3]

Stereo float32 frames of noise through a Kaiser lowpass (quenzel.design with
numtaps, the same taps for every contender). Each figure is the median wall
time of --repeat runs (one run where a single run takes over 20 s), printed as
a Markdown table with the targets marked met or missed:
  - method="fft" at least as fast as oaconvolve at 2205 and 22051 taps;
  - exact threads (threads=0) at least 0.8 x the cores at 2205 taps.
--dask-graph times building the graph of quenzel.dask.lfilter against
dask's own map_overlap with the same overlap (len(b) - 1 before each chunk),
both up to the materialised task dict, without computing: target within 2x.
"""
import argparse
import os
import statistics
import time

import numpy as np
import scipy.signal

import quenzel


def timed(call, repeat):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
        if times[-1] > 20.0:
            break
    return statistics.median(times)


def scipy_contenders(h, x):
    h64 = h.astype(np.float32)[:, None]
    n = len(x)
    return {
        "scipy lfilter": lambda: scipy.signal.lfilter(h, [1.0], x, axis=0),
        "scipy oaconvolve": lambda: scipy.signal.oaconvolve(x, h64, axes=0)[:n],
        "scipy fftconvolve": lambda: scipy.signal.fftconvolve(x, h64, axes=0)[:n],
    }


def compare(args):
    cores = len(os.sched_getaffinity(0))
    rng = np.random.default_rng(1)
    x = rng.standard_normal((1 << args.frames_log2, 2)).astype(np.float32)
    columns = ["direct, 1 thread", f"direct, threads=0 ({cores})", "fft, 1 thread", f"fft, threads=0 ({cores})",
               "scipy lfilter", "scipy oaconvolve", "scipy fftconvolve"]
    rows = {}
    for taps in args.taps:
        h = quenzel.design(fc1=3000, fs=48000, numtaps=taps, window="kaiser")
        contenders = {
            columns[0]: lambda: quenzel.lfilter(h, x, axis=0),
            columns[1]: lambda: quenzel.lfilter(h, x, axis=0, threads=0),
            columns[2]: lambda: quenzel.lfilter(h, x, axis=0, method="fft"),
            columns[3]: lambda: quenzel.lfilter(h, x, axis=0, method="fft", threads=0),
        }
        contenders.update(scipy_contenders(h, x))
        skip = set(args.skip_lfilter_from and taps >= args.skip_lfilter_from and ["scipy lfilter"] or [])
        rows[taps] = {name: (None if name in skip else timed(call, args.repeat)) for name, call in contenders.items()}
        print(f"{taps} taps: " + ", ".join(f"{k} {v:.3f} s" for k, v in rows[taps].items() if v), flush=True)

    print(f"\n2^{args.frames_log2} stereo float32 frames, {cores} cores in the affinity, median of {args.repeat}\n")
    print("| taps | " + " | ".join(columns) + " |")
    print("|---:|" + "---:|" * len(columns))
    for taps, row in rows.items():
        print(f"| {taps} | " + " | ".join("—" if row[c] is None else f"{row[c]:.3f} s" for c in columns) + " |")
    print("\n| target | measured | |")
    print("|---|---|---|")
    for taps in (2205, 22051):
        if taps in rows:
            r = rows[taps]
            for fft in (columns[2], columns[3]):
                ratio = r["scipy oaconvolve"] / r[fft]
                print(f"| {fft} at least as fast as oaconvolve, {taps} taps | {ratio:.2f}× oaconvolve's speed | "
                      f"{'met' if ratio >= 1.0 else 'missed'} |")
    if 2205 in rows:
        speedup = rows[2205][columns[0]] / rows[2205][columns[1]]
        print(f"| exact threads ≥ 0.8 × {cores} cores at 2205 taps | {speedup:.1f}× one thread "
              f"({speedup / cores:.2f} × cores) | {'met' if speedup >= 0.8 * cores else 'missed'} |")


def dask_timing(args):
    import dask.array as da
    import distributed

    import quenzel.dask

    rng = np.random.default_rng(2)
    x = rng.standard_normal(1 << args.dask_samples_log2).astype(np.float32)
    h = quenzel.design(fc1=3000, fs=48000, numtaps=args.dask_taps, window="kaiser")
    one = timed(lambda: quenzel.lfilter(h, x), 1)
    with distributed.LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                                  dashboard_address=None) as cluster, distributed.Client(cluster) as client:
        X = da.from_array(x, chunks=len(x) // (4 * args.workers))
        scattered = client.persist(X)
        distributed.wait(scattered)
        y = None

        def run():
            nonlocal y
            y = client.compute(quenzel.dask.lfilter(h, scattered)).result()

        on_cluster = timed(run, args.repeat)
    assert np.array_equal(y, quenzel.lfilter(h, x))
    print(f"\n2^{args.dask_samples_log2} samples x {args.dask_taps} taps\n")
    print("| run | time |")
    print("|---|---:|")
    print(f"| quenzel.lfilter, one process, 1 thread | {one:.2f} s |")
    print(f"| quenzel.dask.lfilter, LocalCluster of {args.workers} worker processes × 1 thread, "
          f"{4 * args.workers} chunks (median of {args.repeat}) | {on_cluster:.2f} s |")
    print(f"\n{one / on_cluster:.1f}× one process; bit for bit the same output")


def graph_timing(args):
    import dask.array as da

    import quenzel.dask

    h = quenzel.design(fc1=3000, fs=48000, numtaps=args.dask_taps, window="kaiser")
    chunk = args.dask_taps * 2
    X = da.zeros(chunk * args.graph_chunks, dtype=np.float32, chunks=chunk)
    depth = len(h) - 1

    def ours():
        return quenzel.dask.lfilter(h, X, axis=0)

    def theirs():
        return da.map_overlap(lambda b: b[depth:], X, depth={0: (depth, 0)}, boundary="none", trim=False,
                              dtype=np.float32, chunks=X.chunks)

    def tasks(build):
        return len(dict(build().__dask_graph__()))

    rows = [(name, timed(f, args.repeat), timed(lambda: tasks(f), args.repeat), tasks(f)) for name, f in
            [("quenzel.dask.lfilter", ours), ("dask.array.map_overlap, depth (len(b) - 1, 0)", theirs)]]
    print(f"\n{args.graph_chunks} chunks of {chunk} samples, {args.dask_taps} taps: graph construction "
          f"(median of {args.repeat}): the array returned, and its task dict materialised\n")
    print("| graph | returned | materialised | tasks | per chunk (materialised) |")
    print("|---|---:|---:|---:|---:|")
    for name, built, materialised, count in rows:
        print(f"| {name} | {built:.3f} s | {materialised:.3f} s | {count} | "
              f"{1e6 * materialised / args.graph_chunks:.1f} µs |")
    for i, what in [(1, "returned"), (2, "materialised")]:
        ratio = rows[0][i] / rows[1][i]
        print(f"\nquenzel.dask.lfilter / map_overlap, {what}: {ratio:.2f}× "
              f"({'met' if ratio <= 2 else 'missed'}: within 2×)")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--frames-log2", type=int, default=22)
    p.add_argument("--taps", type=lambda s: [int(t) for t in s.split(",")], default=[221, 2205, 22051])
    p.add_argument("--repeat", type=int, default=3)
    p.add_argument("--skip-lfilter-from", type=int, default=0,
                   help="leave out scipy lfilter from this many taps up (it takes minutes)")
    p.add_argument("--dask", action="store_true")
    p.add_argument("--dask-samples-log2", type=int, default=25)
    p.add_argument("--dask-taps", type=int, default=22051)
    p.add_argument("--workers", type=int, default=4)
    p.add_argument("--dask-graph", action="store_true")
    p.add_argument("--graph-chunks", type=int, default=16000)
    args = p.parse_args()
    if args.dask_graph:
        graph_timing(args)
    else:
        dask_timing(args) if args.dask else compare(args)


if __name__ == "__main__":
    main()
