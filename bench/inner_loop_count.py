#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""Instructions per tap-output in the steady inner loops of a kernel object,
where no core can be timed (the AArch64 build runs only under qemu here).

For each function, its innermost loop with the most vector multiplies (a
backward branch of at most 200 instructions): all its instructions over the
tap-outputs it makes (vector multiplies × lanes). One multiply and one add
per lane-vector is the floor: 2 / LANES.

  bench/inner_loop_count.py OBJDUMP OBJECT [LANES] [MUL]
  e.g. bench/inner_loop_count.py aarch64-linux-gnu-objdump \\
       build/aarch64/src/CMakeFiles/quenzel_core.dir/filter/convolve_neon.cpp.o
"""
import re
import subprocess
import sys
from collections import Counter


def main():
    objdump, obj = sys.argv[1], sys.argv[2]
    lanes = int(sys.argv[3]) if len(sys.argv) > 3 else 4
    mul = sys.argv[4] if len(sys.argv) > 4 else "fmul"
    text = subprocess.run([objdump, "-d", "-C", "--no-show-raw-insn", obj], check=True,
                          capture_output=True, text=True).stdout
    ins, func = [], None
    for line in text.splitlines():
        f = re.match(r"[0-9a-f]+ <(.*)>:", line)
        if f:
            func = f.group(1)
        m = re.match(r"\s+([0-9a-f]+):\s+(\S+)\s*(.*)", line)
        if m:
            ins.append((int(m.group(1), 16), m.group(2), m.group(3), func))
    index = {a: i for i, (a, _, _, _) in enumerate(ins)}
    best = {}
    for i, (a, op, args, fn) in enumerate(ins):
        if not (op.startswith("b.") or op.startswith("j") or op in ("cbnz", "cbz", "tbnz", "tbz")):
            continue
        m = re.search(r"\b([0-9a-f]+) <", args)
        if not m:
            continue
        target = int(m.group(1), 16)
        if target > a or target not in index or i - index[target] >= 200:
            continue
        body = ins[index[target]:i + 1]
        ops = Counter(x[1] for x in body)
        muls = sum(n for op_, n in ops.items() if op_.startswith(mul))
        if muls < 4:
            continue
        name = re.sub(r"quenzel::\(anonymous namespace\)::", "", fn)
        if name not in best or muls > best[name][0]:
            best[name] = (muls, len(body))
    print(f"| function | loop instructions | multiplies | instructions per tap-output "
          f"(floor {2 / lanes:.2f}) |")
    print("|---|---:|---:|---:|")
    for name, (muls, n) in sorted(best.items()):
        print(f"| `{name[:100]}` | {n} | {muls} | {n / (muls * lanes):.2f} |")


if __name__ == "__main__":
    main()
