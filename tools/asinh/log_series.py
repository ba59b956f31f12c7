#!/usr/bin/env python3
"""Coefficients of the series in the Heavy model's vectorised asinh (source/engine/AsinhLanes.h).

The logarithm there reduces its argument to m in [sqrt(2)/2, sqrt(2)) and, with s = (m - 1) / (m + 1)
and z = s^2, writes log(m) = 2s + s * R(z), where R(z) = z * P(z) and
P(z) = (log((1 + s) / (1 - s)) - 2s) / (s z) = 2/3 + 2/5 z + 2/7 z^2 + ...
The logarithm also needs ln 2 in two parts, the first short enough that k ln 2 is exact for
every exponent k of a double. This fits P on 0 <= z <= (3 - 2 sqrt(2))^2 by interpolation at the seven Chebyshev points, which
comes within a whisker of the best polynomial of its degree, and prints the coefficients as C++
literals together with the error they leave relative to log(m). Standard library only.

Usage: python3 tools/asinh/log_series.py
"""
from decimal import Decimal, getcontext
from fractions import Fraction
import math
import struct

getcontext().prec = 60
DEGREE = 6


def p_of(z: Decimal) -> Decimal:
    s = z.sqrt()
    return (((1 + s) / (1 - s)).ln() - 2 * s) / (s * z)


def solve(rows, values):
    """Gaussian elimination in exact fractions."""
    n = len(values)
    a = [[Fraction(x) for x in row] + [Fraction(v)] for row, v in zip(rows, values)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda r: abs(a[r][col]))
        a[col], a[pivot] = a[pivot], a[col]
        for r in range(n):
            if r != col and a[r][col] != 0:
                factor = a[r][col] / a[col][col]
                a[r] = [x - factor * y for x, y in zip(a[r], a[col])]
    return [a[i][n] / a[i][i] for i in range(n)]


def main():
    sqrt2 = Decimal(2).sqrt()
    z_max = ((sqrt2 - 1) / (sqrt2 + 1)) ** 2
    pi = Decimal(math.pi)  # node placement only; any nodes would do, these keep the error even
    n = DEGREE + 1
    nodes = [z_max / 2 * (1 + Decimal(math.cos(float((2 * i + 1) * pi / (2 * n))))) for i in range(n)]
    rows = [[z**k for k in range(n)] for z in nodes]
    coefficients = solve(rows, [p_of(z) for z in nodes])
    as_doubles = [float(c) for c in coefficients]

    # Largest error of s * z * P(z), the doubles as stored, relative to 2s ~ log(m), on a fine grid.
    worst = Decimal(0)
    for i in range(1, 2001):
        z = z_max * i / 2000
        fitted = sum(Decimal(c) * z**k for k, c in enumerate(as_doubles))
        worst = max(worst, abs(fitted - p_of(z)) * z / 2)
    for k, c in enumerate(as_doubles):
        print(f"    {c!r}, // z^{k}")
    print(f"// largest error relative to log(m): 2^{math.log2(float(worst)):.1f}")

    # ln 2 with its last 12 bits cleared: 41 significant bits, so k ln2Hi is exact for |k| < 2^11.
    ln2 = Decimal(2).ln()
    bits = struct.unpack("<Q", struct.pack("<d", float(ln2)))[0] & ~0xFFF
    ln2_hi = struct.unpack("<d", struct.pack("<Q", bits))[0]
    print(f"ln2Hi = {ln2_hi!r}, ln2Lo = {float(ln2 - Decimal(ln2_hi))!r}")


if __name__ == "__main__":
    main()
