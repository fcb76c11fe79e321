#!/usr/bin/env python3
"""Writes distribution_function_values.txt and one_sample_values.txt: reference values
of the twelve distribution functions and of whole one-sample tests, with mpmath at 50
significant digits. The tail probability of the Kolmogorov-Smirnov statistic is taken
from the matrix-power formula of Marsaglia, Tsang and Wang (J. Stat. Softw. 8(18), 2003)
where the test uses the exact distribution, and from the limiting series otherwise."""
from fractions import Fraction
from math import comb
import mpmath as mp

mp.mp.dps = 50


def fmt(v):
    v = mp.mpf(v)
    return "0" if v == 0 else mp.nstr(v, 17, strip_zeros=False)


def exact(x):
    return mp.mpf(float(x))


# ---- distribution functions, as the evaluator defines them ----------------------------
def normal_cdf(z):
    return mp.erfc(-z / mp.sqrt(2)) / 2


def t_cdf(t, df):
    up = mp.betainc(df / 2, mp.mpf(1) / 2, 0, df / (df + t * t), regularized=True) / 2
    return 1 - up if t >= 0 else up


def binomial_cdf(n, p, k):
    pr = Fraction(float(p))
    s = sum(comb(n, j) * pr ** j * (1 - pr) ** (n - j) for j in range(k + 1))
    return mp.mpf(s.numerator) / s.denominator


def nearest(v):
    v = float(v)
    return int(mp.floor(abs(v) + 0.5)) * (1 if v >= 0 else -1)


def cdf(code, par, x):
    a, b = exact(par[0]), exact(par[1])
    x = exact(x)
    if code == 1:
        return (x - a) / (b - a)
    if code == 2:
        return normal_cdf((x - a) / mp.sqrt(b)) if b > 0 else mp.mpf(0)
    if code == 3:
        return mp.gammainc(a, 0, x / b, regularized=True)
    if code == 4:
        return mp.betainc(a, b, 0, x, regularized=True)
    if code == 5:
        return binomial_cdf(nearest(par[0]), par[1], nearest(x))
    if code == 6:
        return 1 - mp.exp(-a * x)
    if code == 7:
        return mp.gammainc(x + 1, a, mp.inf, regularized=True)
    if code == 8:
        return normal_cdf((mp.log(x) - a) / mp.sqrt(b))
    if code == 9:
        return 1 - mp.exp(-((a * x) ** b))
    if code == 10:
        return t_cdf(x, a)
    if code == 11:
        return mp.gammainc(a / 2, 0, x / 2, regularized=True)
    if code == 12:
        return mp.betainc(a / 2, b / 2, 0, a * x / (a * x + b), regularized=True)
    raise ValueError(code)


cdf_rows = [
    (1, ("0", "2"), ["1", "3", "-1", "0.3"]),
    (2, ("1.5", "4"), ["-2", "1.5", "3.7", "12"]),
    (3, ("2.5", "1.5"), ["0.1", "3", "9"]),
    (4, ("2", "5"), ["0.05", "0.3", "0.9"]),
    (5, ("10", "0.3"), ["0", "2", "2.4", "7.6"]),
    (6, ("0.5", "0"), ["0", "0.01", "3", "150"]),
    (7, ("2", "0"), ["0", "1", "3.5", "6"]),
    (8, ("0.2", "0.5"), ["0.3", "1.2", "5"]),
    (9, ("0.8", "1.7"), ["0.05", "1", "2.5"]),
    (10, ("4", "0"), ["-3", "-0.2", "0", "1.7"]),
    (11, ("3", "0"), ["0.1", "2.366", "11"]),
    (12, ("5", "8"), ["0.2", "1", "3.69"]),
]

# ---- Kolmogorov-Smirnov distribution ------------------------------------------------
def ks_exact(n, d):
    """P(D_n < d) by the matrix-power formula."""
    d = mp.mpf(d)
    if d <= 0:
        return mp.mpf(0)
    if d >= 1:
        return mp.mpf(1)
    k = int(mp.floor(n * d)) + 1
    m = 2 * k - 1
    h = k - n * d
    H = mp.matrix(m, m)
    for i in range(m):
        for j in range(m):
            if i - j + 1 >= 0:
                H[i, j] = mp.mpf(1) / mp.factorial(i - j + 1)
    for i in range(m):
        H[i, 0] -= h ** (i + 1) / mp.factorial(i + 1)
        H[m - 1, i] -= h ** (m - i) / mp.factorial(m - i)
    if 2 * h - 1 > 0:
        H[m - 1, 0] += (2 * h - 1) ** m / mp.factorial(m)
    return (H ** n)[k - 1, k - 1] * mp.factorial(n) / mp.mpf(n) ** n


BANDS = [(140, 0.1), (70, 0.2), (60, 0.3), (50, 0.5), (40, 0.6), (30, 0.7), (20, 0.8)]


def ks_upper_tail(n, d):
    """P(D_n >= d) by the exact value in the bands where the test takes it, the
    limiting series elsewhere."""
    exact_branch = n <= 10 or any(n <= size and float(d) <= bound for size, bound in BANDS)
    if exact_branch:
        return 1 - ks_exact(n, d), "exact"
    x = mp.sqrt(n) * d
    if x <= 0.27:
        c = mp.mpf(0)
    elif x <= 1:
        w = mp.pi ** 2 / (8 * x * x)
        c = mp.sqrt(2 * mp.pi) / x * sum(mp.exp(-(2 * i - 1) ** 2 * w) for i in (1, 2, 3))
    elif x <= 3.1:
        c = 1 - 2 * sum((-1) ** (i - 1) * mp.exp(-2 * i * i * x * x) for i in (1, 2, 3, 4))
    else:
        c = mp.mpf(1)
    return min(max(1 - c, mp.mpf(0)), mp.mpf(1)), "limiting"


def ks_one_sided_tail(n, d):
    """P(D+_n >= d), exact (Birnbaum and Tingey, Ann. Math. Statist. 22, 1951)."""
    d = mp.mpf(d)
    if d <= 0:
        return mp.mpf(1)
    if d >= 1:
        return mp.mpf(0)
    total = mp.mpf(0)
    for j in range(int(mp.floor(n * (1 - d))) + 1):
        below = 1 - d - mp.mpf(j) / n
        if below > 0:
            total += mp.binomial(n, j) * below ** (n - j) * (d + mp.mpf(j) / n) ** (j - 1)
    return d * total


# ---- the one-sample test ------------------------------------------------------------
def weibull_fit(xs):
    xs = [exact(v) for v in xs]
    n = len(xs)
    lx = [mp.log(v) for v in xs]
    mean = sum(lx) / n

    def h(k):
        s0 = sum(v ** k for v in xs)
        s1 = sum(v ** k * l for v, l in zip(xs, lx))
        return s1 / s0 - 1 / k - mean

    k = mp.findroot(h, mp.mpf(1.5))
    rate = (n / sum(v ** k for v in xs)) ** (1 / k)
    return rate, k


def module_estimate(code, values, par):
    n = len(values)
    mean = sum(values) / n
    var = sum((v - mean) ** 2 for v in values) / (n - 1)
    if code == 1:
        return (values[0], values[-1])
    if code == 2:
        return (mean, var)
    if code == 6:
        return (1 / mean, exact(par[1]))
    if code == 7:
        return (mean, exact(par[1]))
    raise ValueError(code)


def one_sample(name, xs, dcode, pmode, par, ttype):
    code = {"U": 1, "N": 2, "E": 6, "P": 7, "L": 8, "W": 9, "T": 10, "C": 11,
            "F": 12}[dcode[0].upper()]
    module = code <= 7
    n = len(xs)
    order = sorted(xs, key=float)
    if module and pmode[0].upper() == "E":
        fitted = module_estimate(code, [exact(v) for v in order], par)
    elif module:
        fitted = (exact(par[0]), exact(par[1]))
    elif pmode[0].upper() == "E" and code == 8:
        lx = [mp.log(exact(v)) for v in order]
        mean = sum(lx) / n
        var = sum((l - mean) ** 2 for l in lx) / (n - 1)
        fitted = (mean, var)
    elif pmode[0].upper() == "E" and code == 9:
        fitted = weibull_fit(order)
    else:
        fitted = (exact(par[0]), exact(par[1]))
    values = [exact(v) for v in order]
    dplus = dminus = before = mp.mpf(0)
    for i in range(1, n + 1):
        if i < n and not values[i - 1] < values[i]:
            continue
        c = cdf_fitted(code, fitted, values[i - 1])
        # the discrete distributions jump at the observation: F(x-) is F(x - 1)
        c_below = cdf_fitted(code, fitted, values[i - 1] - 1) if code == 7 else c
        dplus = max(dplus, mp.mpf(i) / n - c)
        dminus = max(dminus, c_below - before)
        before = mp.mpf(i) / n
    d = {1: max(dplus, dminus), 2: dplus, 3: dminus}[ttype]
    if module and ttype == 1:
        p, branch = 1 - ks_exact(n, d), "module, exact two-sided"
    elif module:
        p, branch = ks_one_sided_tail(n, d), "module, exact one-sided"
    else:
        p, branch = ks_upper_tail(n, d)
        if ttype != 1:
            p /= 2
    lines = [f"case {name} ({branch} tail)", "x " + " ".join(xs), f"dcode {dcode}",
             f"pmode {pmode if pmode.strip() else '-'}", "par " + " ".join(par), f"ttype {ttype}",
             "expect_par " + " ".join(fmt(v) for v in fitted),
             f"expect_dstat {fmt(d)}", f"expect_zstat {fmt(mp.sqrt(n) * d)}",
             f"expect_pval {fmt(p)}",
             # estimates found by iteration in double agree less closely
             f"tolerance {'1e-11' if pmode[0].upper() == 'E' and not module else '1e-13'}", "end"]
    return "\n".join(lines) + "\n"


def cdf_fitted(code, par, x):
    a, b = par
    if code == 1:
        return min(max((x - a) / (b - a), mp.mpf(0)), mp.mpf(1))
    if code == 2:
        return normal_cdf((x - a) / mp.sqrt(b))
    if code == 6:
        return 1 - mp.exp(-a * x) if x > 0 else mp.mpf(0)
    if code == 7:
        k = mp.floor(x)
        return mp.gammainc(k + 1, a, mp.inf, regularized=True) if k >= 0 else mp.mpf(0)
    if code == 8:
        return normal_cdf((mp.log(x) - a) / mp.sqrt(b))
    if code == 9:
        return 1 - mp.exp(-((a * x) ** b))
    if code == 10:
        return t_cdf(x, a)
    if code == 11:
        return mp.gammainc(a / 2, 0, x / 2, regularized=True)
    return mp.betainc(a / 2, b / 2, 0, a * x / (a * x + b), regularized=True)


def sample(count, seed, scale):
    # a fixed sequence of positive values, written to 6 digits
    out, state = [], seed
    for _ in range(count):
        state = (state * 1103515245 + 12345) % 2 ** 31
        u = (state + 0.5) / 2 ** 31
        out.append(f"{float(scale * (-mp.log(1 - u)) ** 0.8):.6g}")
    return out


cases = [
    one_sample("weibull-ties-two-sided", ["0.5", "1", "1", "2"], "W", "S", ["1", "1"], 1),
    one_sample("weibull-ties-above", ["0.5", "1", "1", "2"], "w", "s", ["1", "1"], 2),
    one_sample("weibull-ties-below", ["0.5", "1", "1", "2"], "W", "S", ["1", "1"], 3),
    one_sample("lognormal-supplied", ["0.8", "1.3", "1.3", "2.9", "0.35", "4.1", "1.05", "0.6"],
               "L", "S", ["0.2", "0.5"], 1),
    one_sample("lognormal-estimated", sample(10, 7, 2.0), "Lognormal", "Estimated",
               ["0", "0"], 1),
    one_sample("weibull-estimated", sample(10, 11, 1.5), "W", "E", ["0", "0"], 1),
    one_sample("weibull-estimated-large", sample(200, 3, 0.7), "W", "e", ["0", "0"], 1),
    one_sample("student-t", ["0.1", "1.4", "3.2", "0.7", "1.05", "2.1", "-0.25", "4.4", "1.6"],
               "T", " ", ["4", "0"], 3),
    one_sample("chi-square", sample(10, 5, 3.0), "c", "S", ["3", "0"], 3),
    one_sample("variance-ratio", sample(10, 9, 1.0), "F", "S", ["5", "8"], 1),
    one_sample("weibull-sixty", sample(60, 13, 1.2), "W", "S", ["0.9", "1.25"], 1),
    # forwarded to the module
    one_sample("module-normal", ["0.4", "-1.3", "2.2", "0.9", "1.7", "-0.2", "3.1", "0.05",
                                 "1.15", "0.6"], "N", "S", ["0.2", "1.5"], 1),
    one_sample("module-normal-estimated", sample(12, 17, 1.0), "n", "e", ["0", "0"], 1),
    one_sample("module-exponential-above", sample(9, 19, 1.0), "E", "S", ["0.8", "0"], 2),
    one_sample("module-uniform-estimated-below", sample(11, 23, 1.0), "U", "E", ["0", "0"], 3),
    one_sample("module-poisson", ["2", "0", "3", "3", "1", "5", "2", "2", "4", "1", "0", "6"],
               "P", "S", ["2.5", "0"], 1),
]

with open("distribution_function_values.txt", "w") as out:
    out.write("# Reference values of the twelve distribution functions F(x), by internal code.\n"
              "# Source: mpmath 1.3.0 at 50 significant digits (binomial: exact rational sums),\n"
              "# rounded to 17 digits; written by make_one_sample_values.py.\n"
              "# code par1 par2 x | F(x)\n")
    for code, par, xs in cdf_rows:
        for x in xs:
            out.write(f"{code} {par[0]} {par[1]} {x} | {fmt(cdf(code, par, x))}\n")

with open("one_sample_values.txt", "w") as out:
    out.write("# Whole one-sample tests: sample, codes, supplied parameters and the expected\n"
              "# parameters, statistic, standardised statistic and tail probability; a\n"
              "# parameter mode - is a blank.\n"
              "# Source: mpmath 1.3.0 at 50 significant digits; the tail probability from the\n"
              "# matrix-power formula of Marsaglia, Tsang and Wang (exact branch) or the\n"
              "# limiting series; written by make_one_sample_values.py.\n")
    for case in cases:
        out.write(case)
