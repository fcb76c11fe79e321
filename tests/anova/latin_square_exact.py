#!/usr/bin/env python3
"""Writes latin_square_exact.txt: Latin squares whose sums of squares are out of reach of a
plain double computation (a near-additive square, data of size 1e-160 and 1e160), with
the five sums of squares in exact rational arithmetic on the same doubles, rounded to the
nearest double ("inf" beyond the largest)."""
from fractions import Fraction


def exact_sums_of_squares(y, codes, n):
    v = [Fraction(x) for x in y]
    rows = [sum(v[r * n:(r + 1) * n]) for r in range(n)]
    columns = [sum(v[r * n + c] for r in range(n)) for c in range(n)]
    treatments = [Fraction(0)] * n
    for k, x in enumerate(v):
        treatments[codes[k] - 1] += x
    grand = sum(v)
    mean = grand / (n * n)
    spread = lambda totals: sum((t - grand / n) ** 2 for t in totals) / n
    residual = Fraction(0)
    for r in range(n):
        for c in range(n):
            k = r * n + c
            e = v[k] - rows[r] / n - columns[c] / n - treatments[codes[k] - 1] / n + 2 * mean
            residual += e * e
    return [spread(rows), spread(columns), spread(treatments), residual,
            sum((x - mean) ** 2 for x in v)]


def rounded(q):
    try:
        return repr(float(q))
    except OverflowError:
        return "inf"


def cyclic_codes(n):
    return [(r + c) % n + 1 for r in range(n) for c in range(n)]


cases = []

# Row, column and treatment effects of three decimals and a non-additive pattern of
# +-1e-10 on top: a residual sum of squares near 4e-19 beside a total near 1300.
n = 8
row = [9.887, 1.234, 7.5, 3.031, 0.618, 6.25, 2.718, 4.4]
column = [0.1, 5.5, 2.25, 8.125, 3.3, 1.001, 6.02, 4.75]
treatment = [1.5, 0.333, 7.77, 2.02, 5.005, 3.14, 0.9, 6.6]
codes = cyclic_codes(n)
y = []
for r in range(n):
    for c in range(n):
        sign = 1 if (r * c + r + 2 * c) % 3 == 0 else -1
        y.append(row[r] + column[c] + treatment[codes[r * n + c] - 1] + sign * 1e-10)
cases.append(("near_additive", n, y, codes, ["1e-14"] * 3 + ["1e-6", "1e-14"]))

# The textbook square (rocket propellant) at three scales.
letters = ["ABCDE", "BCDEA", "CDEAB", "DEABC", "EABCD"]
rocket = [24, 20, 19, 24, 24, 17, 24, 30, 27, 36, 18, 38, 26, 27, 21,
          26, 31, 26, 23, 22, 22, 30, 20, 29, 31]
rocket_codes = [ord(ch) - ord("A") + 1 for r in letters for ch in r]
for name, scale in (("tiny_1e-160", 1e-160), ("small_1e-140", 1e-140), ("large_1e150", 1e150),
                    ("huge_1e160", 1e160)):
    cases.append((name, 5, [v * scale for v in rocket], rocket_codes, ["1e-14"] * 5))

with open("latin_square_exact.txt", "w") as out:
    out.write("# Latin squares: order, observations row by row, treatment codes row by row, the\n"
              "# five sums of squares (rows, columns, treatments, residual, total) in exact\n"
              "# rational arithmetic on the same doubles rounded to double, and the relative\n"
              "# tolerance of each (a value below the normal range may also be one unit in\n"
              "# its last place off). Written by latin_square_exact.py.\n")
    for name, n, y, codes, tolerance in cases:
        out.write(f"case {name}\norder {n}\n")
        out.write("y " + " ".join(repr(v) for v in y) + "\n")
        out.write("codes " + " ".join(map(str, codes)) + "\n")
        out.write("ss " + " ".join(rounded(q) for q in exact_sums_of_squares(y, codes, n)) + "\n")
        out.write("tolerance " + " ".join(tolerance) + "\n")
