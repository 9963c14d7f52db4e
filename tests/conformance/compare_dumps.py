#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""Compares the grid dumps of grid_dump.cpp and grid_dump.mjs: every pair of
dumps must give each request the same status and the same taps, bit for
bit, and each host library's kernels must be its engine's.

    compare_dumps.py NAME=DUMP NAME=DUMP ...

Prints, per pair, the sets and taps that differ; exits 1 if any do."""

import itertools
import sys


def read(path):
    """{"engine": {i: (status, taps)}, "host": {...}} of a dump."""
    records = {"engine": {}, "host": {}}
    try:
        f = open(path)
    except OSError as error:
        # The Windows tree compares against the Linux tree's dumps, which
        # its full preset writes: ./dev test runs full first.
        sys.exit(f"{path}: {error.strerror} (build and test the full preset first: ./dev test full)")
    with f:
        count = int(f.readline().split()[1])
        for line in f:
            words = line.split()
            taps = words[4:]
            if len(taps) != int(words[3]):
                sys.exit(f"{path}: set {words[0]} says {words[3]} taps and has {len(taps)}")
            records[words[1]][int(words[0])] = (words[2], taps)
    if len(records["engine"]) != count:
        sys.exit(f"{path}: {len(records['engine'])} of {count} sets")
    return count, records


def differences(a, b):
    """(sets, taps, taps compared) that differ between two {i: (status, taps)}."""
    sets = taps = total = 0
    for i in sorted(set(a) | set(b)):
        (sa, ta), (sb, tb) = a.get(i, ("MISSING", [])), b.get(i, ("MISSING", []))
        total += max(len(ta), len(tb))
        differing = sum(x != y for x, y in zip(ta, tb)) + abs(len(ta) - len(tb))
        if sa != sb or differing:
            sets += 1
            taps += differing
    return sets, taps, total


def main():
    dumps = dict(argument.split("=", 1) for argument in sys.argv[1:])
    read_dumps = {name: read(path) for name, path in dumps.items()}
    counts = {count for count, _ in read_dumps.values()}
    if len(counts) != 1:
        sys.exit(f"the dumps hold different grids: {sorted(counts)} sets")
    failed = False

    def report(what, a, b):
        nonlocal failed
        sets, taps, total = differences(a, b)
        failed |= sets > 0
        print(f"{what}: {sets} of {len(a)} sets differ, {taps} of {total} taps")

    for (na, (_, ra)), (nb, (_, rb)) in itertools.combinations(read_dumps.items(), 2):
        report(f"{na} engine / {nb} engine", ra["engine"], rb["engine"])
        if ra["host"] and rb["host"]:
            report(f"{na} host / {nb} host", ra["host"], rb["host"])
    for name, (_, records) in read_dumps.items():
        if records["host"]:
            # The host library's verdict is accepted or not; the engine's
            # status says which. An impulse response shows a tap of -0 as
            # +0 (the sum starts from +0), so the engine's are compared so.
            engine = {i: ("OK" if records["engine"][i][0] == "OK" else "REFUSED",
                          ["00000000" if t == "80000000" else t for t in records["engine"][i][1]])
                      for i in records["host"]}
            report(f"{name} host / {name} engine", records["host"], engine)
    print("MISMATCH" if failed else "every dump gives every set the same status and the same bits")
    return 1 if failed else 0


sys.exit(main())
