#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""Turns quenzel_threads_bench's JSON output into the thread-scaling table."""
import json
import re
import sys
from collections import defaultdict

SCALING = re.compile(r"^scaling/(?P<placement>free|pinned)/N:(?P<N>\d+)/C:(?P<C>\d+)/T:(?P<T>\d+)")


def target(N, T):
    """The speed-up asked of T threads: 0.8 T from 2205 taps, 0.6 T at 221."""
    return (0.8 if N >= 2205 else 0.6) * T


# The share of the ceiling asked of the pool (pinned, its default).
CEILING_TARGET = 0.9


def main():
    with open(sys.argv[1]) as f:
        data = json.load(f)
    runs = defaultdict(list)
    ceilings = defaultdict(list)
    shares = defaultdict(list)
    for b in data["benchmarks"]:
        m = SCALING.match(b["run_name"])
        if m and b["run_type"] == "iteration" and "speedup" in b:
            key = (int(m["N"]), int(m["C"]), int(m["T"]), m["placement"])
            runs[key].append(b["speedup"])
            ceilings[key[:3]].append(b["ceiling"])
            shares[key].append(b.get("of_ceiling", b["speedup"] / b["ceiling"]))
    if not runs:
        return
    median = {k: sorted(v)[len(v) // 2] for k, v in runs.items()}
    best = {k: max(v) for k, v in runs.items()}
    ceiling = {k: sorted(v)[len(v) // 2] for k, v in ceilings.items()}
    share = {k: sorted(v)[len(v) // 2] for k, v in shares.items()}
    print("Thread scaling, blocks of 65536 frames: a pool of T threads against one thread on the same "
          "block, timed in turns (the median of the turns' ratios, then the median over repetitions; "
          "\"best\": the best repetition). Targets: 0.8 × T from 2205 taps, 0.6 × T at 221. "
          "Ceiling: T independent threads, each with a filter of its own and 1/T of the block's "
          "frames, at once, no pool, in the same turns (one thread's time for the whole block over "
          "the longest any of them took, each timed from when it runs, so that waking them does "
          "not count): what the cores gave a job of T equal parts at that moment; \"of ceiling\": pinned (the pool's default) over the ceiling of the same turn, "
          f"the median. Targets: those speed-ups, and {CEILING_TARGET:.0%} of the ceiling.")
    print()
    print("| N | C | T | target | free | free, best | pinned | pinned, best | ceiling | of ceiling "
          "| met (pinned) | ≥ 90 % of ceiling |")
    print("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|---|")
    for N, C, T in sorted({k[:3] for k in median}):
        free = median.get((N, C, T, "free"))
        pinned = median.get((N, C, T, "pinned"))
        cells = [f"{v:.2f}×" if v is not None else "–"
                 for v in (free, best.get((N, C, T, "free")), pinned, best.get((N, C, T, "pinned")))]
        top = ceiling.get((N, C, T))
        cells.append(f"{top:.2f}×" if top else "–")
        of = share.get((N, C, T, "pinned"))
        cells.append(f"{of:.0%}" if of is not None else "–")
        met = "met" if pinned is not None and pinned >= target(N, T) else "missed"
        near = "met" if of is not None and of >= CEILING_TARGET else "missed"
        print(f"| {N} | {C} | {T} | {target(N, T):.1f}× | " + " | ".join(cells) + f" | {met} | {near} |")


if __name__ == "__main__":
    main()
