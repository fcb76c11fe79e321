#!/usr/bin/env python3
"""Writes distribution_values.txt: reference values of the module's distribution
functions, evaluated with mpmath at 50 significant digits and rounded to 17."""
from fractions import Fraction
from math import comb
import mpmath as mp

mp.mp.dps = 50


def g(v):
    return mp.nstr(mp.mpf(v), 17, strip_zeros=False) if v != 0 else "0" if not isinstance(v, str) else v


def exact(x):
    # decimal inputs are taken as the doubles that they round to
    return mp.mpf(float(x))


def gamma_row(a, x):
    a, x = exact(a), exact(x)
    p = mp.gammainc(a, 0, x, regularized=True)
    q = mp.gammainc(a, x, mp.inf, regularized=True)
    return [p, q]


def beta_row(x, a, b):
    x, a, b = exact(x), exact(a), exact(b)
    p = mp.betainc(a, b, 0, x, regularized=True)
    q = mp.betainc(a, b, x, 1, regularized=True)
    pdf = x ** (a - 1) * (1 - x) ** (b - 1) / mp.beta(a, b)
    return [p, q, pdf]


def binomial_row(n, p, k):
    n, k = int(n), int(k)
    pr = Fraction(float(p))
    terms = [comb(n, j) * pr ** j * (1 - pr) ** (n - j) for j in range(n + 1)]
    le = sum(terms[: k + 1])
    gt = sum(terms[k + 1:])
    eq = terms[k]
    return [mp.mpf(le.numerator) / le.denominator, mp.mpf(gt.numerator) / gt.denominator,
            mp.mpf(eq.numerator) / eq.denominator]


def t_upper(t, df):
    # P(T > t) for t >= 0
    return mp.betainc(df / 2, mp.mpf(1) / 2, 0, df / (df + t * t), regularized=True) / 2


def t_row(tail, t, df):
    t, df = exact(t), exact(df)
    up = t_upper(abs(t), df)
    lower = 1 - up if t >= 0 else up
    return [{"L": lower, "U": 1 - lower, "S": 2 * up, "C": 1 - 2 * up}[tail]]


def chi_row(tail, x, df):
    x, df = exact(x), exact(df)
    lower = mp.gammainc(df / 2, 0, x / 2, regularized=True)
    upper = mp.gammainc(df / 2, x / 2, mp.inf, regularized=True)
    return [lower if tail == "L" else upper]


def f_row(tail, f, d1, d2):
    f, d1, d2 = exact(f), exact(d1), exact(d2)
    y = d1 * f / (d1 * f + d2)
    lower = mp.betainc(d1 / 2, d2 / 2, 0, y, regularized=True)
    upper = mp.betainc(d1 / 2, d2 / 2, y, 1, regularized=True)
    return [lower if tail == "L" else upper]


rows = [
    ("S14BAF", ["1", "2"], gamma_row),
    ("S14BAF", ["0.5", "1"], gamma_row),
    ("S14BAF", ["3", "2"], gamma_row),
    ("S14BAF", ["2.5", "0.001"], gamma_row),
    ("S14BAF", ["30", "45"], gamma_row),
    ("S14BAF", ["1000", "950"], gamma_row),
    ("S14BAF", ["0.01", "3"], gamma_row),
    ("S14BAF", ["7", "0"], gamma_row),
    ("G01EEF", ["0.5", "2", "3"], beta_row),
    ("G01EEF", ["0.3", "1", "1"], beta_row),
    ("G01EEF", ["0.999", "0.5", "0.5"], beta_row),
    ("G01EEF", ["0.01", "20", "2.5"], beta_row),
    ("G01EEF", ["0.7", "120", "45"], beta_row),
    ("G01BJF", ["10", "0.5", "2"], binomial_row),
    ("G01BJF", ["10", "0.5", "10"], binomial_row),
    ("G01BJF", ["40", "0.1", "0"], binomial_row),
    ("G01BJF", ["100", "0.37", "30"], binomial_row),
    ("G01BJF", ["1", "0.25", "1"], binomial_row),
    ("G01EBF", ["L", "1", "1"], t_row),
    ("G01EBF", ["L", "-2.5", "3"], t_row),
    ("G01EBF", ["U", "2", "2"], t_row),
    ("G01EBF", ["S", "2.228138851986", "10"], t_row),
    ("G01EBF", ["C", "-1.5", "7.5"], t_row),
    ("G01EBF", ["L", "0.3", "250"], t_row),
    ("G01ECF", ["L", "2", "2"], chi_row),
    ("G01ECF", ["U", "3.841458820694124", "1"], chi_row),
    ("G01ECF", ["L", "0.5", "12"], chi_row),
    ("G01ECF", ["U", "130", "100"], chi_row),
    ("G01EDF", ["L", "3", "2", "2"], f_row),
    ("G01EDF", ["U", "4.102821015130399", "2", "10"], f_row),
    ("G01EDF", ["L", "0.25", "7", "3"], f_row),
    ("G01EDF", ["L", "1.3", "30", "60"], f_row),
]

with open("distribution_values.txt", "w") as out:
    out.write("# Reference values of S14BAF, G01EEF, G01BJF, G01EBF, G01ECF and G01EDF.\n"
              "# Source: mpmath 1.3.0 at 50 significant digits (binomial rows: exact rational\n"
              "# sums), rounded to 17 digits; written by make_distribution_values.py.\n"
              "# routine inputs... | outputs... (S14BAF: a x | P Q; G01EEF: x a b | P Q PDF;\n"
              "# G01BJF: n p k | PLEK PGTK PEQK; G01EBF/G01ECF/G01EDF: tail inputs... | result)\n")
    for routine, inputs, function in rows:
        outputs = function(*inputs)
        out.write(" ".join([routine] + inputs + ["|"] + [g(v) for v in outputs]) + "\n")
