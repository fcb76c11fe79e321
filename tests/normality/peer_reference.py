#!/usr/bin/python3
"""Writes shapiro_wilk_reference.txt: W and its significance for generated samples, from
two peers. Uncensored samples of up to 5000 values: R's shapiro.test (double precision,
run through Rscript). Larger and censored samples: scipy's swilk (single precision, the
routine behind scipy.stats.shapiro, which takes the number of uncensored values n1).

The samples are made exactly alike here, in R and in the tests: a 32-bit linear
congruential generator k <- (1664525 k + 1013904223) mod 2^32 gives u = k / 2^32, and each
family takes a value from one or more u with correctly rounded arithmetic only; the n
values are sorted and, with censoring, the n1 smallest kept. Run from any folder:
    /usr/bin/python3 tests/normality/peer_reference.py
"""
import os
import subprocess
import sys

import numpy as np
import scipy
from scipy.stats import _statlib

HERE = os.path.dirname(os.path.abspath(__file__))

FAMILIES = {
    # name: (draws per value, value from the draws)
    "uniform": (1, lambda u: u[0]),
    "square": (1, lambda u: u[0] * u[0]),
    "sum4": (4, lambda u: ((u[0] + u[1]) + u[2]) + u[3]),
    "ties": (1, lambda u: float(int(16 * u[0]))),
    "reciprocal": (1, lambda u: 1.0 / (u[0] + 2.0**-10)),
}

R_FAMILIES = {
    "uniform": "u[1]",
    "square": "u[1] * u[1]",
    "sum4": "((u[1] + u[2]) + u[3]) + u[4]",
    "ties": "floor(16 * u[1])",
    "reciprocal": "1 / (u[1] + 2^-10)",
}


def sample(family, n, seed):
    draws, value = FAMILIES[family]
    k = seed
    out = []
    for _ in range(n):
        u = []
        for _ in range(draws):
            k = (1664525 * k + 1013904223) % 2**32
            u.append(k / 2.0**32)
        out.append(value(u))
    return sorted(out)


# (family, n, n1, seed): R for n1 = n <= 5000, scipy otherwise.
R_CASES = [
    ("uniform", 3, 3, 1), ("square", 3, 3, 2), ("reciprocal", 3, 3, 3),
    ("uniform", 4, 4, 4), ("square", 4, 4, 5), ("sum4", 5, 5, 6), ("reciprocal", 5, 5, 7),
    ("uniform", 6, 6, 8), ("square", 7, 7, 9), ("ties", 8, 8, 10), ("reciprocal", 11, 11, 11),
    ("sum4", 11, 11, 12), ("uniform", 12, 12, 13), ("square", 12, 12, 14),
    ("reciprocal", 20, 20, 15), ("sum4", 50, 50, 16), ("ties", 100, 100, 17),
    ("square", 500, 500, 18), ("sum4", 1000, 1000, 19), ("uniform", 1000, 1000, 20),
    ("sum4", 5000, 5000, 21), ("square", 5000, 5000, 22),
]
SCIPY_CASES = [
    ("sum4", 5001, 5001, 23), ("uniform", 7000, 7000, 24), ("sum4", 10000, 10000, 25),
    ("sum4", 20, 19, 26), ("sum4", 20, 10, 27), ("square", 20, 4, 28),
    ("sum4", 100, 60, 29), ("uniform", 100, 90, 30), ("sum4", 1000, 300, 31),
    ("reciprocal", 1000, 800, 32), ("sum4", 6000, 5000, 33),
]


def r_results(cases):
    lines = [
        "lcg <- function(k) (1664525 * k + 1013904223) %% 2^32",
        "draws <- c(uniform = 1, square = 1, sum4 = 4, ties = 1, reciprocal = 1)",
        "value <- list(",
        ",\n".join(f"  {name} = function(u) {expr}" for name, expr in R_FAMILIES.items()),
        ")",
        "make <- function(family, n, seed) {",
        "  k <- seed; x <- numeric(n)",
        "  for (i in 1:n) { u <- numeric(draws[[family]])",
        "    for (j in seq_along(u)) { k <- lcg(k); u[j] <- k / 2^32 }",
        "    x[i] <- value[[family]](u) }",
        "  sort(x) }",
    ]
    for family, n, _, seed in cases:
        lines.append(f'r <- shapiro.test(make("{family}", {n}, {seed}))')
        lines.append('cat(sprintf("%.17g %.17g\\n", r$statistic, r$p.value))')
    out = subprocess.run(["Rscript", "-"], input="\n".join(lines), text=True,
                         capture_output=True, check=True).stdout.split("\n")
    version = subprocess.run(["Rscript", "-e", "cat(R.version.string)"], text=True,
                             capture_output=True, check=True).stdout
    return [tuple(float(v) for v in line.split()) for line in out if line.strip()], version


def scipy_result(family, n, n1, seed):
    x = np.zeros(n, dtype=np.float32)
    x[:n1] = np.array(sample(family, n, seed)[:n1], dtype=np.float32)
    a = np.zeros(n // 2, dtype=np.float32)
    _, w, pw, ifault = _statlib.swilk(x, a, 0, n1)
    if ifault not in (0, 2):
        sys.exit(f"swilk fault {ifault} for {family} {n} {n1}")
    return float(w), float(pw)


def main():
    r_values, r_version = r_results(R_CASES)
    rows = [("R", case, result) for case, result in zip(R_CASES, r_values)]
    rows += [("scipy", case, scipy_result(*case)) for case in SCIPY_CASES]
    with open(os.path.join(HERE, "shapiro_wilk_reference.txt"), "w") as out:
        out.write("# Shapiro-Wilk W and significance of generated samples, from two peers:\n")
        out.write(f"#   R: shapiro.test of {r_version} (double precision);\n")
        out.write(f"#   scipy: scipy.stats._statlib.swilk of scipy {scipy.__version__}, single\n")
        out.write("#     precision, for samples above 5000 values and censored samples.\n")
        out.write("# Written by tests/normality/peer_reference.py, which describes the samples.\n")
        out.write("# peer family n n1 seed W PW\n")
        for peer, (family, n, n1, seed), (w, pw) in rows:
            out.write(f"{peer} {family} {n} {n1} {seed} {w!r} {pw!r}\n")


if __name__ == "__main__":
    main()
