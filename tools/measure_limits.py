#!/usr/bin/python3
"""Re-makes the figures of docs/limits.md: the Linux library's results against exact
references (fractions on the same doubles, scipy, R, long-double transforms).

    /usr/bin/python3 tools/measure_limits.py [BUILD_DIR] [SECTION ...]

BUILD_DIR is a Linux build tree (default build/linux); SECTIONs are the names below
(default: all). Needs scipy (python3-scipy, which `make bench` installs) and, for the
Canberra and Shapiro-Wilk sections, Rscript.
"""
import ctypes as C
import math
import os
import subprocess
import sys
from fractions import Fraction

import numpy as np
import scipy.fft
from scipy import stats
from scipy.spatial.distance import canberra

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
args = sys.argv[1:]
BUILD = args.pop(0) if args and os.path.isdir(args[0]) else os.path.join(ROOT, "build", "linux")
home = os.path.join(BUILD, "test-home")
os.makedirs(os.path.join(home, "Documents"), exist_ok=True)
os.environ["HOME"] = home
os.environ["XDG_DOCUMENTS_DIR"] = os.path.join(home, "Documents")
lib = C.CDLL(os.path.join(BUILD, "libvlxnum.so"))

I, D = C.c_int, C.c_double
PI, PD = C.POINTER(C.c_int), C.POINTER(C.c_double)


def ints(*v):
    return (C.c_int * len(v))(*v)


def reals(v):
    return (C.c_double * len(v))(*[float(x) for x in v])


def routine(name, restype=None):
    f = lib[name]
    f.restype = restype
    return f


def probks(n, d):
    c1, c5, p = D(), D(), D()
    routine("PROBKS")(C.byref(I(n)), C.byref(D(d)), C.byref(c1), C.byref(c5), C.byref(p))
    return p.value


def pks2(n, d):
    return routine("PKS2", D)(C.byref(I(n)), C.byref(D(d)))


def relative(value, exact):
    return (value - exact) / exact


def percent(x):
    return f"{100 * x:+.1f}%"


# --- PROBKS's limiting series ---------------------------------------------------------

BANDS = [(20, 0.8), (30, 0.7), (40, 0.6), (50, 0.5), (60, 0.3), (70, 0.2), (140, 0.1)]


def exact_tail(n, d):
    """P(D(n) >= d), Durbin's matrix formula in exact fractions on the double d (small n)."""
    t = Fraction(d) * n
    k = math.floor(t) + 1
    h = k - t
    m = 2 * k - 1
    H = [[Fraction(1 if i - j + 1 >= 0 else 0) for j in range(m)] for i in range(m)]
    for i in range(m):
        for j in range(m):
            if i - j + 1 >= 0:
                H[i][j] = Fraction(1, math.factorial(i - j + 1))
    for i in range(m):
        H[i][0] -= h ** (i + 1) / math.factorial(i + 1)
        H[m - 1][i] -= h ** (m - i) / math.factorial(m - i)
    if 2 * h - 1 > 0:
        H[m - 1][0] += (2 * h - 1) ** m / math.factorial(m)

    def product(A, B):
        return [[sum(A[i][l] * B[l][j] for l in range(m)) for j in range(m)] for i in range(m)]

    power, result, e = H, None, n
    while e:
        if e & 1:
            result = power if result is None else product(result, power)
        e >>= 1
        if e:
            power = product(power, power)
    return 1 - result[k - 1][k - 1] * Fraction(math.factorial(n), n ** n)


def section_probks():
    print("## PROBKS: relative error of P against the exact tail (scipy kstwo), at the d where")
    print("## the exact tail is p")
    sizes = [50, 60, 61, 70, 71, 100, 140, 141, 160, 200, 300, 500, 1000, 2000, 5000]
    levels = [0.1, 0.05, 0.01, 0.001]
    print("n     " + "".join(f"p={p:<9}" for p in levels))
    for n in sizes:
        row = []
        for p in levels:
            d = stats.kstwo.isf(p, n)
            row.append(percent(relative(probks(n, d), stats.kstwo.sf(d, n))))
        print(f"{n:<6}" + "".join(f"{r:<11}" for r in row))

    print("## one ulp past each band's d, the worst n of the band: series against exact")
    first = 11
    for last, limit in BANDS:
        d = np.nextafter(limit, 2.0)
        worst = max(range(first, last + 1),
                    key=lambda n: abs(relative(probks(n, d), stats.kstwo.sf(d, n))))
        exact = stats.kstwo.sf(d, worst)
        at_threshold = probks(worst, limit)
        print(f"n {first}..{last}, d = {limit} + 1 ulp: worst n = {worst}, exact {exact:.4g}, "
              f"PROBKS {probks(worst, d):.4g} ({percent(relative(probks(worst, d), exact))}); "
              f"at d = {limit} itself {at_threshold:.4g}")
        first = last + 1

    print("## beyond sqrt(n) d = 3.1 PROBKS gives 0; the exact tail there")
    for n in [141, 1000, 5000]:
        d = np.nextafter(3.1 / math.sqrt(n), 1.0)
        while math.sqrt(n) * d <= 3.1:
            d = np.nextafter(d, 1.0)
        print(f"n = {n}: d = {d:.6g}, PROBKS {probks(n, d)}, exact {stats.kstwo.sf(d, n):.3g}")

    print("## PKS2 against exact fractions (Durbin's matrix) and scipy")
    worst = 0.0
    for n, d in [(3, 0.4), (10, 0.25), (25, 0.144), (50, 0.2), (80, 0.1), (100, 0.15), (140, 0.1)]:
        exact = exact_tail(n, d)
        p = 1 - Fraction(pks2(n, d))
        cdf = 1 - exact
        err = abs(float((Fraction(pks2(n, d)) - cdf) / cdf))
        worst = max(worst, err)
        print(f"n = {n}, d = {d}: exact P(D >= d) = {float(exact):.17g}, 1 - PKS2 = {float(p):.17g}, "
              f"PKS2 relative error {err:.2g}, scipy kstwo.cdf {abs(stats.kstwo.cdf(d, n) / float(cdf) - 1):.2g}")
    print(f"largest relative error of PKS2: {worst:.2g}")


# --- G08CBF$'s one-sided p-value --------------------------------------------------------

def one_sample(x, dcode, par, pmode, ttype):
    n = len(x)
    p = reals(par)
    dstat, zstat, pval = D(), D(), D()
    xsort = reals([0.0] * n)
    ifail = I()
    routine("G08CBF$")(C.byref(I(n)), reals(x), dcode.encode(), p, pmode.encode(), C.byref(I(ttype)),
                       C.byref(dstat), C.byref(zstat), C.byref(pval), xsort, C.byref(ifail),
                       C.c_int64(len(dcode)), C.c_int64(len(pmode)))
    return dstat.value, pval.value, ifail.value


def section_one_sided():
    print("## G08CBF$ TTYPE 2 and 3: PVAL against the exact one-sided tail P(D+ >= d) (scipy ksone)")
    rng = np.random.default_rng(25)
    checked = 0
    for n in [10, 50, 200]:  # the p-value is PROBKS's over 2: checked on samples
        for _ in range(20):
            x = list(rng.exponential(1.0, n))
            for ttype in (2, 3):
                d, pval, ifail = one_sample(x, "W", [1.0, 1.0], "S", ttype)
                assert ifail == 0 and pval == probks(n, d) / 2.0, (n, ttype, d, pval)
                checked += 1
    print(f"PVAL = PROBKS(n, D)/2 on {checked} samples")
    levels = [0.5, 0.25, 0.1, 0.04, 0.01, 0.001]
    print("n     " + "".join(f"p={p:<9}" for p in levels))
    for n in [5, 10, 20, 50, 100, 140, 141, 200, 1000]:
        row = []
        for p in levels:
            d = stats.ksone.isf(p, n)
            row.append(percent(relative(probks(n, d) / 2.0, stats.ksone.sf(d, n))))
        print(f"{n:<6}" + "".join(f"{r:<11}" for r in row))
    print("largest PVAL: PROBKS(n, 0)/2 =", probks(20, 0.0) / 2.0, "(the exact one-sided tail reaches 1)")


# --- G04AEF$'s cap of F -----------------------------------------------------------------

def one_way(y, sizes):
    k = len(sizes)
    gmean, grand, ss = reals([0] * k), D(), reals([0] * 3)
    df, fratio, fsig, ifail = ints(0, 0, 0), D(), D(), I()
    routine("G04AEF$")(reals(y), C.byref(I(len(y))), C.byref(I(k)), ints(*sizes), gmean, C.byref(grand),
                       ss, df, C.byref(fratio), C.byref(fsig), C.byref(ifail))
    return fratio.value, fsig.value, ifail.value


def exact_f(y, sizes):
    ys = [Fraction(v) for v in y]
    groups, start = [], 0
    for s in sizes:
        groups.append(ys[start:start + s])
        start += s
    grand = sum(ys) / len(ys)
    between = sum(len(g) * (sum(g) / len(g) - grand) ** 2 for g in groups)
    within = sum(sum((v - sum(g) / len(g)) ** 2 for v in g) for g in groups)
    df1, df2 = len(sizes) - 1, len(ys) - len(sizes)
    return float((between / df1) / (within / df2)), df1, df2


def section_f_cap():
    print("## G04AEF$: F and its significance against exact F (fractions) and scipy f.sf")
    for sizes, spread in [((1, 2), 1e-1), ((1, 2), 1e-2), ((1, 2), 1e-3), ((2, 3), 1e-2), ((3, 3), 1e-2),
                          ((3, 3), 1e-4), ((4, 4, 4), 1e-2), ((10, 10), 1e-2)]:
        y = []
        for g, s in enumerate(sizes):
            y += [g + 1.0 + spread * ((j % 3) - 1) for j in range(s)]
            if s == 2:
                y[-1] = g + 1.0 + spread
        f, sig, ifail = one_way(y, sizes)
        exact, df1, df2 = exact_f(y, sizes)
        print(f"groups {sizes}, spread {spread:g}: df ({df1}, {df2}), exact F {exact:.6g}, "
              f"significance {stats.f.sf(exact, df1, df2):.3g}; G04AEF$ F {f:.6g}, FSIG {sig:.3g}, IFAIL {ifail}")
    print("## the largest significance hidden by the cap: f.sf(9999, df1, df2)")
    for df1, df2 in [(1, 1), (1, 2), (2, 2), (1, 4), (2, 6), (4, 15), (9, 90)]:
        print(f"df ({df1}, {df2}): {stats.f.sf(9999.0, df1, df2):.3g}")


# --- Kernel density at the ends of the grid ----------------------------------------------

def density(x, width, glo, ghi, ngrid):
    dens, tgrid, ftran = reals([0] * ngrid), reals([0] * ngrid), reals([0] * ngrid)
    ifail = I()
    routine("G10BAF$_OLD")(C.byref(I(len(x))), reals(x), C.byref(D(width)), C.byref(D(glo)), C.byref(D(ghi)),
                           C.byref(I(ngrid)), dens, tgrid, C.byref(I(0)), ftran, C.byref(ifail))
    return np.array(dens[:]), np.array(tgrid[:]), ifail.value


def exact_density(x, width, t):
    z = (t[:, None] - np.asarray(x)[None, :]) / width
    return np.exp(-0.5 * z * z).sum(axis=1) / (len(x) * width * math.sqrt(2 * math.pi))


def section_density():
    print("## G10BAF$_OLD against the Gaussian kernel estimate summed directly, at the grid's ends")
    rng = np.random.default_rng(176)
    cases = [("one value at 0", [0.0], 1.0), ("200 normal values", list(rng.normal(0, 1, 200)), 0.4),
             ("200 exponential values", list(rng.exponential(1, 200)), 0.3)]
    for name, x, h in cases:
        for margin in (3.0, 4.0, 6.0):
            for ngrid in (64, 1024):
                glo, ghi = min(x) - margin * h, max(x) + margin * h
                dens, t, ifail = density(x, h, glo, ghi, ngrid)
                exact = exact_density(x, h, t)
                err = dens / exact - 1
                within = next((j for j in range(ngrid // 2) if abs(err[j]) < 0.01 and abs(err[-1 - j]) < 0.01), None)
                inside = "never" if within is None else f"{within * (ghi - glo) / ngrid / h:.2f} h inside the ends"
                print(f"{name}, h = {h}, grid {margin:g} h beyond the data, {ngrid} points (IFAIL {ifail}): "
                      f"first point {percent(err[0])}, last {percent(err[-1])}; within 1% from {inside}")


# --- Canberra ---------------------------------------------------------------------------

def distances(x, n, m, measure, scaling):
    d = reals([0] * (n * (n - 1) // 2))
    s = reals([1.0] * m)
    ifail = I()
    flat = [x[i][j] for j in range(m) for i in range(n)]
    routine("G03EAF$")(b"I", measure.encode(), scaling.encode(), C.byref(I(n)), C.byref(I(m)), reals(flat),
                       C.byref(I(n)), ints(*([1] * m)), s, d, C.byref(ifail), C.c_int64(1), C.c_int64(1),
                       C.c_int64(1))
    return list(d), ifail.value


def section_canberra():
    print("## G03EAF$ Canberra against scipy's canberra and R's dist(method = 'canberra')")
    x = [[12, 4, 0, 30], [0, 8, 5, 1], [7, 0, 11, 2], [3, 6, 1, 9], [9, 2, 0, 4]]
    n, m = len(x), len(x[0])
    ours, ifail = distances(x, n, m, "C", "U")
    text = "x <- matrix(c(%s), nrow = %d, byrow = TRUE); cat(format(as.vector(t(as.matrix(dist(x, method = 'canberra')))), digits = 17))" % (
        ",".join(str(v) for r in x for v in r), n)
    full = [float(v) for v in subprocess.run(["Rscript", "-e", text], capture_output=True, text=True, check=True).stdout.split()]
    k = 0
    for i in range(1, n):
        for l in range(i):
            a, b = x[i], x[l]
            q = sum(1 for u, v in zip(a, b) if u or v)
            lone = sum(1 for u, v in zip(a, b) if (u == 0) != (v == 0))
            sp = canberra(a, b)
            print(f"rows {l + 1},{i + 1}: q = {q}, lone zeros {lone}: G03EAF$ {ours[k]:.6f}, scipy {sp:.6f} "
                  f"(/q = {sp / q:.6f}), R {full[i * n + l]:.6f} (/m = {full[i * n + l] / m:.6f})")
            k += 1


# --- The transform's error --------------------------------------------------------------

def section_transform():
    print("## APS97 and numpy.fft.rfft against a long-double transform (scipy.fft), ")
    print("## relative error in the 2-norm and largest error over the largest |F|")
    rng = np.random.default_rng(97)
    for bits in [10, 13, 16, 18, 20, 21]:
        n = 1 << bits
        x = rng.normal(0, 1, n)
        reference = scipy.fft.rfft(x.astype(np.longdouble)) / n
        buf = reals(x)
        routine("APS97")(buf, C.byref(I(n)))
        packed = np.frombuffer(buf, dtype=np.float64, count=n)
        h = n // 2
        ours = np.empty(h + 1, dtype=complex)
        ours[0] = packed[0]
        ours[h] = packed[h]
        ours[1:h] = packed[1:h] + 1j * packed[h + 1:]
        peer = np.fft.rfft(x) / n
        norm = np.sqrt(np.sum(np.abs(reference) ** 2))
        big = np.max(np.abs(reference))
        line = f"N = 2^{bits}:"
        for name, values in (("APS97", ours), ("numpy", peer)):
            e = np.abs(values.astype(np.clongdouble) - reference)
            line += f"  {name} {float(np.sqrt(np.sum(e ** 2)) / norm):.2g} / {float(np.max(e) / big):.2g}"
        print(line)


# --- Shapiro-Wilk at n = 3 --------------------------------------------------------------

def shapiro_wilk(x):
    n = len(x)
    a, w, pw, ifail = reals([0] * (n // 2 + 1)), D(), D(), I()
    routine("G01DDF$")(reals(x), C.byref(I(n)), C.byref(I(1)), a, C.byref(w), C.byref(pw), C.byref(ifail))
    return w.value, pw.value, ifail.value, a[0]


def r_shapiro(samples):
    body = ";".join("r <- shapiro.test(c(%s)); cat(format(c(r$statistic, r$p.value), digits = 17), '\\n')" % (
        ",".join(repr(v) for v in s)) for s in samples)
    out = subprocess.run(["Rscript", "-e", body], capture_output=True, text=True)
    return [tuple(float(v) for v in line.split()) if line.strip() else None for line in out.stdout.splitlines()], out.stderr


def section_shapiro_three():
    print("## G01DDF$ at n = 3: W and PW against the exact PW = (6/pi)(asin(sqrt W) - pi/3) and R")
    samples = [[0.0, 0.0, 1.0], [0.0, 1e-9, 1.0], [0.0, 1e-4, 1.0], [0.0, 0.01, 1.0], [0.0, 0.1, 1.0],
               [0.0, 0.3, 1.0], [0.0, 0.5, 1.0]]
    r, _ = r_shapiro(samples)
    for x, rr in zip(samples, r):
        w, pw, ifail, a1 = shapiro_wilk(x)
        exact = 6 / math.pi * (math.asin(math.sqrt(w)) - math.pi / 3)
        err = f"{relative(pw, exact):+.2g}" if exact else "-"
        print(f"x = {x}: W {w:.17g}, PW {pw:.10g}, exact {exact:.10g} (relative {err}), "
              f"R W {rr[0]:.17g} PW {rr[1]:.10g}, A(1) {a1}, IFAIL {ifail}")


# --- G01DDF$'s range floor --------------------------------------------------------------

def section_range_floor():
    print("## G01DDF$ on one sample scaled down by powers of ten, and R's shapiro.test")
    base = sorted(np.random.default_rng(94).normal(0, 1, 20))
    scales = [1.0, 1e-10, 1e-15, 1e-18, 1e-19, 3e-20, 1e-20, 1e-25]
    r, _ = r_shapiro([[s * v for v in base] for s in scales])
    for s, rr in zip(scales, r + [None] * len(scales)):
        x = [s * v for v in base]
        w, pw, ifail, _ = shapiro_wilk(x)
        ours = f"W {w:.15g} PW {pw:.6g}" if ifail == 0 else "refuses"
        print(f"scale {s:g}: range {x[-1] - x[0]:.3g}, G01DDF$ {ours} (IFAIL {ifail}); "
              f"R {'W %.15g' % rr[0] if rr else 'refuses'}")


# --- CDFVAL$'s degenerate variance -------------------------------------------------------

def cdfval(code, par, x):
    return routine("CDFVAL$", D)(C.byref(I(code)), reals(par), C.byref(D(x)))


def section_degenerate_variance():
    print("## CDFVAL$ normal (2) and lognormal (8) with a variance at and below the floor")
    floor = routine("X02AMF$", D)() * 1.0e9
    print(f"floor X02AMF * 1e9 = {floor:.6g}")
    for var in [floor * 4, floor * 1.0000001, floor, floor / 4, 1e-300, 0.0]:
        normal = [cdfval(2, [1.0, var], x) for x in (0.0, 1.0, 2.0)]
        lognormal = [cdfval(8, [0.0, var], x) for x in (0.5, 1.0, 2.0)]
        print(f"variance {var:.10g}: normal (mean 1) at 0, 1, 2: {normal}; lognormal (mean 0) at 0.5, 1, 2: "
              f"{lognormal} (exact 0, 0.5, 1 for every positive variance this small)")


SECTIONS = {
    "probks": section_probks,
    "one_sided": section_one_sided,
    "f_cap": section_f_cap,
    "density": section_density,
    "canberra": section_canberra,
    "transform": section_transform,
    "shapiro_three": section_shapiro_three,
    "range_floor": section_range_floor,
    "degenerate_variance": section_degenerate_variance,
}

for name in args or SECTIONS:
    SECTIONS[name]()
    print()
