#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""Turns the suite's JSON output into Markdown tables of medians and ratios."""
import json
import re
import sys
from collections import defaultdict

NAME = re.compile(r"^(?P<what>[a-z0-9/-]+)/N:(?P<N>\d+)/C:(?P<C>\d+)/S:(?P<S>\d+)(?:/iterations:\d+)?$")
LIMIT = re.compile(r"^limit/(?P<bits>\d+)$")
# The vector width each kernel path uses, for its limit.
PATH_BITS = {"sse2": 128, "avx2": 256, "avx512": 512}


def limits(path):
    """The core's multiply-and-add limit per vector width, in tap-outputs per
    ns: the median over repetitions (the value itself for a single one)."""
    with open(path) as f:
        data = json.load(f)
    runs = defaultdict(list)
    for b in data["benchmarks"]:
        m = LIMIT.match(b["run_name"])
        if m and b["run_type"] == "iteration" and "taps/s" in b:
            runs[int(m["bits"])].append(b["taps/s"] / 1e9)
    return {bits: sorted(v)[len(v) // 2] for bits, v in runs.items()}


def load(path):
    """Median and best (fastest repetition) tap rate of every benchmark."""
    with open(path) as f:
        data = json.load(f)
    medians, best = {}, defaultdict(float)
    for b in data["benchmarks"]:
        m = NAME.match(b["run_name"])
        if not m or "taps/s" not in b:
            continue
        key = (m["what"], int(m["N"]), int(m["C"]), int(m["S"]))
        if b["run_type"] == "aggregate" and b["aggregate_name"] == "median":
            medians[key] = b["taps/s"]
        elif b["run_type"] == "iteration":
            best[key] = max(best[key], b["taps/s"])
    for key, rate in best.items():
        medians.setdefault(key, rate)  # a single repetition has no aggregates
    return data["context"], medians, dict(best)


def counters(path):
    """Every counter of every benchmark: the median over repetitions (the
    value itself for a single one), and for per_cycle_best the largest."""
    with open(path) as f:
        data = json.load(f)
    runs = defaultdict(lambda: defaultdict(list))
    medians = {}
    for b in data["benchmarks"]:
        m = NAME.match(b["run_name"])
        if not m:
            continue
        key = (m["what"], int(m["N"]), int(m["C"]), int(m["S"]))
        names = [k for k in ("per_tick", "per_cycle", "per_cycle_best", "core_per_tick", "speedup",
                             "reference_ns", "kernel_ns") if k in b]
        if b["run_type"] == "aggregate" and b["aggregate_name"] == "median":
            for k in names:
                medians[(key, k)] = b[k]
        elif b["run_type"] == "iteration":
            for k in names:
                runs[key][k].append(b[k])
    values = {}
    for key, by in runs.items():
        for k, v in by.items():
            values[(key, k)] = max(v) if k == "per_cycle_best" else medians.get((key, k), sorted(v)[len(v) // 2])
    return values


def limit_per_cycle(limit, widest, context):
    """The widest limit in tap-outputs per core cycle, at the calibrated clock,
    so that a table says when the per-cycle target is beyond the core."""
    clock = float(context.get("calibrated_ghz", "0") or 0)
    if not widest or not clock:
        return ""
    per_cycle = limit[widest] / clock
    beyond = " (beyond this core)" if per_cycle < 14 else ""
    return f"; this core's limit: {per_cycle:.1f} per core cycle at {clock:.2f} GHz{beyond}"


def cycles_table(values, context, limit):
    keys = sorted({k for (k, name) in values if k[0].startswith("cycles/")}, key=lambda k: (k[0], k[1], k[2]))
    if not keys:
        return
    tsc = float(context.get("tsc_ghz", "0") or 0)
    widest = max(limit) if limit else None
    # Where the core has AVX-512: 0.9 of its 512-bit limit; elsewhere 14 per core cycle.
    judged_by_limit = widest == 512
    print()
    print("The core's limit for separate multiplies and adds (independent vmulps/vaddps chains, no "
          "loads), in tap-outputs per ns, measured in this run: "
          + ", ".join(f"{bits}-bit {limit[bits]:.1f}" for bits in sorted(limit))
          + ("" if 512 in limit else " (no AVX-512 on this CPU)") + ".")
    print()
    print(f"Long kernels on one core, S = 16384 samples: tap-outputs per ns (per time-stamp counter "
          f"tick, {tsc:.3f} GHz, times that rate: no core clock enters) beside the limit at the "
          f"kernel's width and at the widest width this core has; per core cycle (each call's "
          f"ticks times the core clock measured right before it with a chain of dependent integer "
          f"adds); medians over the calls, and the best call. Target: "
          + ("≥ 0.9 of the 512-bit limit." if judged_by_limit else "14 per core cycle"
             + limit_per_cycle(limit, widest, context) + "."))
    print()
    print("| kernel | N | C | per ns | limit at its width | share | share of the widest limit "
          "| per core cycle | best call | target |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---|")
    for key in keys:
        what, N, C, S = key
        kernel = what.split("/", 1)[1]
        per_cycle = values.get((key, "per_cycle"))
        per_tick = values.get((key, "per_tick"))
        per_ns = per_tick * tsc if per_tick and tsc else None
        own = limit.get(PATH_BITS.get(kernel))
        share = per_ns / own if per_ns and own else None
        share_widest = per_ns / limit[widest] if per_ns and widest else None
        if judged_by_limit:
            verdict = "met" if share_widest and share_widest >= 0.9 else "missed"
        elif kernel == "sse2":
            verdict = "– (4 lanes: at most 8)"
        else:
            verdict = "met" if per_cycle and per_cycle >= 14 else "missed"
        print(f"| {kernel} | {N} | {C} | {fmt(per_ns, 1, '')} | {fmt(own, 1, '')} "
              f"| {fmt(share * 100 if share else None, 0, ' %')} "
              f"| {fmt(share_widest * 100 if share_widest else None, 0, ' %')} "
              f"| {fmt(per_cycle, 2, '')} | {fmt(values.get((key, 'per_cycle_best')), 2, '')} "
              f"| {verdict} |")


# Speed-up targets over the scalar loop: on a core with AVX-512, and elsewhere.
GRID_TARGETS = {True: {5: 15.0, 45: 25.0}, False: {5: 10.0, 45: 20.0}}


def grid_table(values, wide):
    keys = sorted({k for (k, name) in values if k[0] == "grid"})
    if not keys:
        return
    frames = sorted({k[3] for k in keys})
    rows = sorted({(k[1], k[2]) for k in keys})
    print()
    targets = GRID_TARGETS[wide]
    print("Short kernels on a host's block of S frames (S × C samples): the dispatched kernel's speed-up "
          f"over the scalar loop, both timed in turns (median of the turns' ratios). Targets: "
          f"{targets[5]:.0f}× at N = 5, {targets[45]:.0f}× at N = 45"
          + (" (a core with AVX-512)" if wide else "") + ". Cells below the target are in italics.")
    print()
    print("| N | C | " + " | ".join(str(s) for s in frames) + " | met from S = |")
    print("|---:|---:|" + "---:|" * len(frames) + "---:|")
    for N, C in rows:
        target = targets.get(N, 0)
        cells, met_from = [], None
        for S in frames:
            v = values.get((("grid", N, C, S), "speedup"))
            if v is None:
                cells.append("–")
                continue
            cells.append(f"{v:.1f}" if v >= target else f"*{v:.1f}*")
            if v >= target and met_from is None:
                met_from = S
            elif v < target:
                met_from = None
        print(f"| {N} | {C} | " + " | ".join(cells) + f" | {met_from if met_from else 'never'} |")


def ratio(rates, a, b, key):
    if (a,) + key in rates and (b,) + key in rates:
        return rates[(a,) + key] / rates[(b,) + key]
    return None


def fmt(v, digits=1, suffix="×"):
    return "–" if v is None else f"{v:.{digits}f}{suffix}"


def main():
    context, rates, best = load(sys.argv[1])
    ghz = float(context.get("calibrated_ghz", "0") or 0)
    keys = sorted({k[1:] for k in rates if k[0] in ("reference", "apply")})
    print(f"CPU: {context.get('host_name', '?')}, {context.get('num_cpus', '?')} CPUs, "
          f"calibrated clock {ghz:.2f} GHz (dependent integer adds); "
          f"dispatched kernel: {context.get('dispatched_kernel', '?')}"
          + (f"; VOLK machine: {context['volk_machine']}" if "volk_machine" in context else ""))
    print()
    print("Speed-ups over the scalar reference loop (ratios of medians; \"best runs\": of the "
          "fastest repetitions), and tap-outputs per cycle (median):")
    print()
    print("| N | C | S | reference Gtap/s | SSE2 | AVX2 | AVX-512 | fnApplyFilterCallback | (best runs) "
          "| apply taps/cycle | apply vs VOLK | apply vs liquid |")
    print("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for key in keys:
        ref = rates.get(("reference",) + key)
        apply = rates.get(("apply",) + key)
        per_cycle = apply / (ghz * 1e9) if apply and ghz else None
        N, C, S = key
        print(f"| {N} | {C} | {S} | {fmt(ref / 1e9 if ref else None, 2, '')} "
              f"| {fmt(ratio(rates, 'sse2', 'reference', key))} "
              f"| {fmt(ratio(rates, 'avx2', 'reference', key))} "
              f"| {fmt(ratio(rates, 'avx512', 'reference', key))} "
              f"| {fmt(ratio(rates, 'apply', 'reference', key))} "
              f"| {fmt(ratio(best, 'apply', 'reference', key))} "
              f"| {fmt(per_cycle, 2, '')} "
              f"| {fmt(ratio(rates, 'apply', 'volk', key))} "
              f"| {fmt(ratio(rates, 'apply', 'liquid', key))} |")
    peers = sorted({k[1:] for k in rates if k[0] in ("volk", "liquid")})
    if peers:
        print()
        print("Peers, mono, in Gtap/s (the same process and run):")
        print()
        print("| N | S | Quenzel apply | VOLK dot-product FIR | liquid-dsp firfilt |")
        print("|---:|---:|---:|---:|---:|")
        for key in peers:
            N, C, S = key
            cells = [fmt(rates.get((w,) + key, 0) / 1e9 or None, 2, "")
                     for w in ("apply", "volk", "liquid")]
            print(f"| {N} | {S} | " + " | ".join(cells) + " |")
    values = counters(sys.argv[1])
    limit = limits(sys.argv[1])
    cycles_table(values, context, limit)
    grid_table(values, 512 in limit)
    sub = sorted({k[1:] for k in rates if k[0].startswith("subnormal-")})
    if sub:
        print()
        print("Subnormal samples (every product and sum underflows gradually), S = 1024, mono:")
        print()
        print("| N | kernel | normal Gtap/s | subnormal Gtap/s | slowdown |")
        print("|---:|---|---:|---:|---:|")
        for key in sub:
            for kernel in ("dispatched", "reference"):
                normal = rates.get((f"subnormal-normal/{kernel}",) + key)
                slow = rates.get((f"subnormal-subnormal/{kernel}",) + key)
                if normal and slow:
                    print(f"| {key[0]} | {kernel} | {normal / 1e9:.2f} | {slow / 1e9:.2f} "
                          f"| {normal / slow:.2f}× |")


if __name__ == "__main__":
    main()
