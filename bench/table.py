#!/usr/bin/env python3
"""Turns the suite's JSON output into Markdown tables of medians and ratios."""
import json
import re
import sys
from collections import defaultdict

NAME = re.compile(r"^(?P<what>[a-z0-9/-]+)/N:(?P<N>\d+)/C:(?P<C>\d+)/S:(?P<S>\d+)$")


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
    print("| N | C | S | reference Gtap/s | SSE2 | AVX2 | fnApplyFilterCallback | (best runs) "
          "| apply taps/cycle | apply vs VOLK | apply vs liquid |")
    print("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for key in keys:
        ref = rates.get(("reference",) + key)
        apply = rates.get(("apply",) + key)
        per_cycle = apply / (ghz * 1e9) if apply and ghz else None
        N, C, S = key
        print(f"| {N} | {C} | {S} | {fmt(ref / 1e9 if ref else None, 2, '')} "
              f"| {fmt(ratio(rates, 'sse2', 'reference', key))} "
              f"| {fmt(ratio(rates, 'avx2', 'reference', key))} "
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
