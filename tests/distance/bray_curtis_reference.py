#!/usr/bin/python3
"""Writes bray_curtis_scipy.txt: Bray-Curtis distances of a small data matrix under each
scaling, computed by scipy (not by this library) as the test's independent reference.

scipy's braycurtis is sum|u - v| / sum|u + v|, which for non-negative data is the sum of
the absolute differences over the sum of the two row totals. The data are divided column
by column by the scales first (numpy: standard deviation with ddof=1, range by ptp, the
given scales, or 1), and only the included variables take part.

Run: /usr/bin/python3 tests/distance/bray_curtis_reference.py > tests/distance/bray_curtis_scipy.txt
"""
import numpy as np
import scipy
from scipy.spatial.distance import pdist, squareform

x = np.array([
    [3, 0, 5, 1, 0],
    [0, 7, 2, 2, 4],
    [1, 1, 0, 6, 3],
    [8, 2, 1, 0, 0],
    [2, 5, 3, 3, 1],
    [0, 0, 9, 1, 2],
    [4, 3, 0, 0, 7],
    [3, 0, 5, 1, 0],
    [6, 9, 2, 5, 1],
], dtype=float)
incl = np.array([1, 0, 1, 1, 1])
given = np.array([2.0, 0.0, 0.5, 4.0, 3.0])  # variable 2 is excluded; its scale is not read
used = incl > 0

scales = {
    "S": x.std(axis=0, ddof=1),
    "R": np.ptp(x, axis=0),
    "G": given,
    "U": np.ones(x.shape[1]),
}

print(f"# Bray-Curtis reference: scipy {scipy.__version__} pdist(..., 'braycurtis'), numpy {np.__version__}.")
print("# Written by tests/distance/bray_curtis_reference.py (see there); not by this library.")
print(f"n {x.shape[0]} m {x.shape[1]}")
print("incl " + " ".join(str(v) for v in incl))
print("given " + " ".join(repr(v) for v in given))
print("x")
for row in x:
    print(" ".join(repr(v) for v in row))
for code, s in scales.items():
    # pdist lists the upper triangle by rows; the library packs the lower one by rows.
    full = squareform(pdist(x[:, used] / s[used], "braycurtis"))
    d = [full[i, l] for i in range(1, len(x)) for l in range(i)]
    print(f"scaling {code}")
    print("s " + " ".join(repr(float(v)) if u else "-" for v, u in zip(s, used)))
    print("d " + " ".join(repr(float(v)) for v in d))
