#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""The second half of the exhaustive check of the library's sine and cosine:
redoes with mpmath at 300 bits the cases quenzel_sine_cosine_check wrote
(those the long double reference could not decide, and its closest calls) and
requires the library's float for each.
Usage: bench/sine_cosine_check.py CASES_FILE [TABLE]
With TABLE, also writes the closest calls as the C++ rows of
tests/sine_cosine_hardest.inc, each with the result mpmath gives."""
import struct
import sys

import mpmath


def as_float(bits):
    return struct.unpack("<f", struct.pack("<I", bits))[0]


def correctly_rounded(function, x):
    with mpmath.workprec(300):
        value = function(mpmath.mpf(x))
    with mpmath.workprec(24):  # rounds to nearest, ties to even
        rounded = +value
    return struct.unpack("<I", struct.pack("<f", float(rounded)))[0], value, rounded


def main(path, table=None):
    functions = {"sin": mpmath.sin, "cos": mpmath.cos}
    wrong = checked = 0
    closest = None
    rows = []
    with open(path) as cases:
        for line in cases:
            kind, name, x_bits, ours = line.split()
            x = as_float(int(x_bits, 16))
            want, value, rounded = correctly_rounded(functions[name], x)
            checked += 1
            # Distance of the exact value from the rounding midpoint, in float steps.
            with mpmath.workprec(300):
                step = mpmath.mpf(2) ** (mpmath.floor(mpmath.log(abs(rounded), 2)) - 23)
                distance = abs(abs(abs(value) - abs(rounded)) - step / 2) / step
            if closest is None or distance < closest[0]:
                closest = (distance, name, x)
            if kind == "hardest":
                rows.append((distance, name, int(x_bits, 16), want))
            if want != int(ours, 16):
                wrong += 1
                print(f"wrong ({kind}): {name}({x.hex()}) is 0x{want:08x}, the library gives {ours}")
    print(f"{checked} cases redone at 300 bits: {wrong} wrong")
    if closest is not None:
        print(f"closest: {closest[1]}({closest[2].hex()}), "
              f"{mpmath.nstr(closest[0], 3)} of a float step from the midpoint")
    if table is not None:
        with open(table, "w") as out:
            # The tags split, so that REUSE reads this script's own header only.
            out.write("// SPDX" "-License-Identifier: MIT\n"
                      "// SPDX" "-FileCopyrightText: 2026 the Quenzel developers\n"
                      "// Written by bench/sine_cosine_check.py from the exhaustive check:\n"
                      "// {cosine, x, correctly rounded result}, closest call first.\n")
            for distance, name, x_bits, want in sorted(rows):
                out.write(f"{{{'true' if name == 'cos' else 'false'}, 0x{x_bits:08x}, 0x{want:08x}}},"
                          f"  // {mpmath.nstr(distance, 3)} of a step\n")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
