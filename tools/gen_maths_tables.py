#!/usr/bin/env python3
"""Writes the constant tables of src/maths/ as one C++ header.

Every value is computed here in exact rational arithmetic or in Python's decimal module
at 80 digits (its exp and ln are correctly rounded at the context precision), then split
into doubles exactly; the header holds them as hexadecimal literals, so that both builds
read the same bits.
Usage: gen_maths_tables.py OUTPUT_HEADER
"""
import decimal
import struct
import sys
from fractions import Fraction

decimal.getcontext().prec = 80
D = decimal.Decimal


def frac(d):
    """A Decimal (or int) as an exact Fraction."""
    return Fraction(d)


def nearest_double(f):
    """The double nearest to the Fraction f (ties to even, as float() of a Fraction does)."""
    return float(f)


def double_double(f):
    """f as hi + lo, hi the nearest double to f, lo the nearest double to the rest."""
    hi = nearest_double(f)
    lo = nearest_double(f - Fraction(hi))
    return hi, lo


def leading_bits(f, bits):
    """f rounded to `bits` significant bits (so that products with small integers are exact)."""
    if f == 0:
        return 0.0
    e = 0
    a = abs(f)
    while a >= 2:
        a /= 2
        e += 1
    while a < 1:
        a *= 2
        e -= 1
    scale = Fraction(2) ** (bits - 1 - e)
    return float(Fraction(round(f * scale)) / scale)


def exp_f(f):
    return frac((D(f.numerator) / D(f.denominator)).exp())


def ln_f(f):
    return frac((D(f.numerator) / D(f.denominator)).ln())


def pi_decimal():
    """pi by Machin's formula, 16 atan(1/5) - 4 atan(1/239), at the context precision."""
    def atan_inv(n):
        total = term = D(1) / n
        k, sign = 1, 1
        while term != 0:
            term = term / (n * n)
            k += 2
            sign = -sign
            total += sign * term / k
        return total
    with decimal.localcontext() as context:
        context.prec += 10
        return +(16 * atan_inv(5) - 4 * atan_inv(239))


def sin_cos_decimal(x):
    """sin x and cos x by their Taylor series, |x| <= 7."""
    with decimal.localcontext() as context:
        context.prec += 20
        sin = cos = D(0)
        term = D(1)
        k = 0
        while True:
            if k > 0:
                term = term * x / k
            if abs(term) < D(10) ** -(context.prec + 5) and k > 30:
                break
            if k % 4 == 0:
                cos += term
            elif k % 4 == 1:
                sin += term
            elif k % 4 == 2:
                cos -= term
            else:
                sin -= term
            k += 1
        return +sin, +cos


def atan_decimal(x):
    """atan x for 0 <= x <= 1: the series of atan at x/(1 + sqrt(1 + x^2)) (half the angle)."""
    with decimal.localcontext() as context:
        context.prec += 20
        t = x / (1 + (1 + x * x).sqrt())
        total = term = t
        k, sign = 1, 1
        while abs(term) > D(10) ** -(context.prec + 5):
            term = term * t * t
            k += 2
            sign = -sign
            total += sign * term / k
        return +(2 * total)


def bernoulli(n):
    """B_0 .. B_n as Fractions (B_1 = -1/2)."""
    b = [Fraction(0)] * (n + 1)
    for m in range(n + 1):
        a = [Fraction(0)] * (m + 1)
        for j in range(m + 1):
            a[j] = Fraction(1, j + 1)
            for jj in range(j, 0, -1):
                a[jj - 1] = jj * (a[jj - 1] - a[jj])
        b[m] = a[0]
    b[1] = -b[1]
    return b


def zeta_decimal(k, bern):
    """zeta(k), k >= 2, by Euler-Maclaurin summation from N = 40."""
    with decimal.localcontext() as context:
        context.prec += 20
        n = 40
        total = sum(D(1) / D(i) ** k for i in range(1, n))
        total += D(n) ** (1 - k) / (k - 1) + D(n) ** (-k) / 2
        rising = D(k)
        for j in range(1, 15):
            # B_2j / (2j)! k (k+1) ... (k+2j-2) N^(-k-2j+1)
            factorial = 1
            for i in range(2, 2 * j + 1):
                factorial *= i
            b = bern[2 * j]
            total += D(b.numerator) / D(b.denominator) / factorial * rising * D(n) ** (-k - 2 * j + 1)
            rising *= (k + 2 * j - 1) * (k + 2 * j)
        return +total


def lgamma_taylor_rows(centres, bern, pi):
    """For each centre c > 0 (Fractions, ascending by steps that divide 1): lgamma(c) and
    psi(c) as double-doubles and (-1)^k zeta(k, c)/k, k = 2..8. At the centres below the
    first + 1: Stirling's series, that of psi and the Euler-Maclaurin sum of zeta(k, c)
    at z = c + 30 (to B_50, the terms left out below 10^-50); above, lgamma(c + 1) =
    lgamma(c) + log c, psi(c + 1) = psi(c) + 1/c, zeta(k, c + 1) = zeta(k, c) - c^-k."""
    with decimal.localcontext() as context:
        context.prec = 60
        n = 30
        exact = {}
        for c in centres:
            if c - 1 in exact:
                lg, psi, zetas = exact[c - 1]
                cd = D((c - 1).numerator) / D((c - 1).denominator)
                exact[c] = (lg + cd.ln(), psi + 1 / cd, [zk - cd ** -(k + 2) for k, zk in enumerate(zetas)])
                continue
            cd = D(c.numerator) / D(c.denominator)
            z = cd + n
            lg = (z - D(1) / 2) * z.ln() - z + (2 * pi).ln() / 2
            psi = z.ln() - 1 / (2 * z)
            for k in range(1, 26):
                b = D(bern[2 * k].numerator) / D(bern[2 * k].denominator)
                lg += b / (2 * k * (2 * k - 1) * z ** (2 * k - 1))
                psi -= b / (2 * k * z ** (2 * k))
            for i in range(n):
                lg -= (cd + i).ln()
                psi -= 1 / (cd + i)
            zetas = []
            for s in range(2, 9):
                # zeta(s, c) = sum_{i < n} (c + i)^-s + z^(1-s)/(s-1) + z^-s/2
                #              + sum_j B_2j/(2j)! s (s+1) ... (s+2j-2) z^(-s-2j+1)
                total = sum(1 / (cd + i) ** s for i in range(n)) + z ** (1 - s) / (s - 1) + z ** (-s) / 2
                rising, factorial = D(s), D(2)
                for j in range(1, 26):
                    b = D(bern[2 * j].numerator) / D(bern[2 * j].denominator)
                    total += b / factorial * rising * z ** (-s - 2 * j + 1)
                    rising *= (s + 2 * j - 1) * (s + 2 * j)
                    factorial *= (2 * j + 1) * (2 * j + 2)
                zetas.append(total)
            exact[c] = (lg, psi, zetas)
        rows = []
        for c in centres:
            lg, psi, zetas = exact[c]
            row = list(double_double(frac(lg))) + list(double_double(frac(psi)))
            row += [nearest_double(frac(zk) * (-1) ** (k + 2) / (k + 2)) for k, zk in enumerate(zetas)]
            rows.append(row)
        return rows


def hexf(x):
    return x.hex() if x != 0 else "0x0p+0"


# --- erf and erfc ---------------------------------------------------------------------
# Pieces of 16 a binade: the piece of x is named by the bits of x from its exponent to
# the fourth fraction bit, its centre c is the middle of those 16ths of the binade, and on
# it f(c + h), |h| <= w (w = 1/32 of the binade's start), is a polynomial in h.
ERF_PIECES_FROM, ERF_PIECES_TO = Fraction(1, 8), Fraction(6)       # erf itself
RATIO_PIECES_FROM, RATIO_PIECES_TO = Fraction(1, 2), Fraction(28)  # exp(x^2) erfc(x)
ERF_PIECE_TARGET = Fraction(1, 2**62)  # approximation error, relative to |f| on the piece


def pieces(start, end):
    """(centre, half-width) of each 16th of a binade from start (a power of two) to end."""
    out = []
    binade = start
    while binade < end:
        width = binade / 16
        for i in range(16):
            low = binade + i * width
            if low >= end:
                break
            out.append((low + width / 2, width / 2))
        binade *= 2
    return out


def decimal_of(f):
    return D(f.numerator) / D(f.denominator)


_pi_digits = 200
_pi = []


def pi_at_precision():
    """pi rounded to the context precision (at most 200 digits), computed once."""
    if not _pi:
        with decimal.localcontext() as context:
            context.prec = _pi_digits
            _pi.append(pi_decimal())
    assert decimal.getcontext().prec <= _pi_digits
    return +_pi[0]


def erf_and_gaussian(c):
    """erf(c) and 2/sqrt(pi) exp(-c^2) for c >= 0, at the context precision: erf by
    2/sqrt(pi) exp(-c^2) sum 2^n c^(2n+1) / (1 3 5 ... (2n+1)), a series of positive terms."""
    with decimal.localcontext() as context:
        context.prec += 10
        gaussian = 2 / pi_at_precision().sqrt() * (-c * c).exp()
        total = term = c
        n = 0
        while term > total * D(10) ** -(context.prec + 2):
            n += 1
            term = term * 2 * c * c / (2 * n + 1)
            total += term
        return +(gaussian * total), +gaussian


def ratio_at(c):
    """R(c) = exp(c^2) erfc(c), c >= 1/2, at the context precision: below 4 as
    (1 - erf(c)) exp(c^2) with the digits that the difference loses added; from 4 on by
    Laplace's continued fraction sqrt(pi) R(c) = 1/(c + (1/2)/(c + 1/(c + (3/2)/(c + ...)))),
    evaluated from the bottom at depths n and 2n until the two agree."""
    with decimal.localcontext() as context:
        prec = context.prec
        if c < 4:
            context.prec = prec + 10 + int(c * c / D("2.3"))
            e, _ = erf_and_gaussian(c)
            value = (1 - e) * (c * c).exp()
        else:
            context.prec = prec + 10
            def fraction(depth):
                t = c
                for n in range(depth, 0, -1):
                    t = c + D(n) / 2 / t
                return 1 / (pi_at_precision().sqrt() * t)
            depth, value = 50, fraction(50)
            while True:
                depth *= 2
                better = fraction(depth)
                if abs(better - value) <= abs(better) * D(10) ** -(prec + 5):
                    value = better
                    break
                value = better
    return +value


def erf_taylor(c, terms):
    """The Taylor coefficients of erf at c: erf' = g = 2/sqrt(pi) exp(-x^2) and
    g' = -2 x g, so (n + 1) g_(n+1) = -2 c g_n - 2 g_(n-1) and e_(n+1) = g_n / (n + 1)."""
    with decimal.localcontext() as context:
        context.prec = 60
        cd = decimal_of(c)
        e0, g0 = erf_and_gaussian(cd)
        g = [g0, -2 * cd * g0]
        while len(g) < terms:
            n = len(g) - 1
            g.append((-2 * cd * g[n] - 2 * g[n - 1]) / (n + 1))
        return [e0] + [g[n] / (n + 1) for n in range(terms - 1)]


def ratio_taylor(c, terms):
    """The Taylor coefficients at c of R(x) = exp(x^2) erfc(x): R' = 2 x R - 2/sqrt(pi), so
    (n + 1) r_(n+1) = 2 c r_n + 2 r_(n-1). The recurrence magnifies an error of r_0 by the
    growth of exp(x^2)'s coefficients, up to (2c^2)^n / n! (10^79 at c = 28, n = 40): the
    precision covers it."""
    with decimal.localcontext() as context:
        context.prec = 50 + 80
        cd = decimal_of(c)
        two_over_sqrt_pi = 2 / pi_at_precision().sqrt()
        r = [ratio_at(cd)]
        r.append(2 * cd * r[0] - two_over_sqrt_pi)
        while len(r) < terms:
            n = len(r) - 1
            r.append((2 * cd * r[n] + 2 * r[n - 1]) / (n + 1))
        return [+x for x in r]


def chebyshev_polynomials(n):
    """T_0 .. T_n as lists of integer coefficients (lowest degree first)."""
    t = [[1], [0, 1]]
    while len(t) <= n:
        a, b = t[-1], t[-2]
        nxt = [0] + [2 * x for x in a]
        for i, x in enumerate(b):
            nxt[i] -= x
        t.append(nxt)
    return t[: n + 1]


def chebyshev_expansion(taylor, w):
    """f(c + h) = sum t_k h^k, |h| <= w, in Chebyshev polynomials of u = h/w: the
    coefficients, the Taylor series' own tail beyond the terms used (twice the last four,
    the series falling faster than 1/2 a term there), and min |f| at the piece's ends."""
    with decimal.localcontext() as context:
        context.prec = 60
        wd = decimal_of(w)
        p = [t * wd ** k for k, t in enumerate(taylor)]
        used = len(p) - 4
        tail = 2 * sum(abs(x) for x in p[used:])
        p = p[:used]
        n = used - 1
        cheb = chebyshev_polynomials(n)
        rest = p[:]
        gamma = [D(0)] * (n + 1)
        for k in range(n, -1, -1):
            gamma[k] = rest[k] / cheb[k][k]
            for i, x in enumerate(cheb[k]):
                rest[i] -= gamma[k] * x
        smallest = min(abs(sum(p)), abs(sum(x * (-1) ** k for k, x in enumerate(p))))
        return gamma, frac(tail), frac(smallest)


def truncated(gamma, tail, w, degree):
    """The polynomial in h of the given degree from the Chebyshev coefficients gamma
    (u = h/w), and the bound of its error: the dropped terms (|T_j| <= 1) and the tail."""
    cheb = chebyshev_polynomials(degree)
    g = [frac(x) for x in gamma]
    q = [Fraction(0)] * (degree + 1)
    for j in range(degree + 1):
        for i, x in enumerate(cheb[j]):
            q[i] += g[j] * x
    error = sum(abs(x) for x in g[degree + 1:]) + tail
    return [x / w ** k for k, x in enumerate(q)], error


def piece_rows(centres, taylor_of, head_bits):
    """Rows {head, head's rest, a_1 .. a_d} of the pieces at the smallest degree d whose
    truncation meets ERF_PIECE_TARGET on every piece; the worst truncation and the worst
    rounding of a_2 .. a_d to doubles, both relative to |f| (a_1's rounding belongs to the
    evaluation's own bound)."""
    expansions = []
    for c, w in centres:
        expansions.append(chebyshev_expansion(taylor_of(c, 40), w))
    for degree in range(6, 30):
        worst = Fraction(0)
        for (c, w), (gamma, tail, smallest) in zip(centres, expansions):
            worst = max(worst, (sum(abs(frac(x)) for x in gamma[degree + 1:]) + tail) / smallest)
        if worst <= ERF_PIECE_TARGET:
            break
    else:
        raise SystemExit("erf pieces: no degree below 30 meets the target")
    rows, rounding = [], Fraction(0)
    for (c, w), (gamma, tail, smallest) in zip(centres, expansions):
        q, _ = truncated(gamma, tail, w, degree)
        head = leading_bits(q[0], head_bits) if head_bits else nearest_double(q[0])
        row = [head, nearest_double(q[0] - Fraction(head))] + [nearest_double(x) for x in q[1:]]
        rounding = max(rounding, sum(abs(Fraction(a) - x) * w ** k
                                     for k, (a, x) in enumerate(zip(row[3:], q[2:]), 2)) / smallest)
        rows.append(row)
    return degree, rows, worst, rounding


def log2_text(f):
    import math
    return f"2^{math.log2(f):.1f}"


def erf_tables():
    out = []
    ln2 = ln_f(Fraction(2))
    # 2^(j/128) as a head of 26 bits and the nearest double to the rest, so that the
    # head's product with a 27-bit head of R is exact.
    out.append("// erfc: 2^(j/128) as a 26-bit head and the nearest double to the rest.")
    out.append("constexpr double exp2_fraction_short_head[128][2] = {")
    for j in range(128):
        v = exp_f(Fraction(j, 128) * ln2)
        head = leading_bits(v, 26)
        out.append(f"    {{{hexf(head)}, {hexf(nearest_double(v - Fraction(head)))}}},")
    out.append("};")
    with decimal.localcontext() as context:
        context.prec = 110
        c0 = frac(2 / pi_decimal().sqrt())
    head = leading_bits(c0, 26)
    out.append("// erf near 0: 2/sqrt(pi) as a 26-bit head and the rest; then the Taylor")
    out.append("// coefficients 2/sqrt(pi) (-1)^n / (n! (2n + 1)) of x^(2n+1), n = 1..7.")
    out.append(f"constexpr double two_over_sqrt_pi_short_head[2] = {{{hexf(head)}, {hexf(nearest_double(c0 - Fraction(head)))}}};")
    coefficients = []
    factorial = 1
    for n in range(1, 8):
        factorial *= n
        coefficients.append(hexf(nearest_double(c0 * (-1) ** n / (factorial * (2 * n + 1)))))
    out.append(f"constexpr double erf_near_zero[7] = {{{', '.join(coefficients)}}};")
    for name, start, end, taylor_of, head_bits, what in (
        ("erf_pieces", ERF_PIECES_FROM, ERF_PIECES_TO, erf_taylor, 0, "erf(c + h)"),
        ("erfc_ratio_pieces", RATIO_PIECES_FROM, RATIO_PIECES_TO, ratio_taylor, 27,
         "exp((c + h)^2) erfc(c + h)")):
        centres = pieces(start, end)
        degree, rows, worst, rounding = piece_rows(centres, taylor_of, head_bits)
        head_text = f"a {head_bits}-bit head" if head_bits else "the nearest double"
        out.append(f"// {what} = a_0 + a_1 h + ... + a_{degree} h^{degree} on the {len(rows)} pieces from "
                   f"{float(start)} to {float(end)}; a row is a_0 as {head_text} and the rest, then "
                   f"a_1 .. a_{degree}. Bounds, relative to |f| on the piece: truncation {log2_text(worst)}, "
                   f"rounding of a_2 .. a_{degree} {log2_text(rounding)}.")
        out.append(f"constexpr int {name}_degree = {degree};")
        out.append(f"constexpr double {name}[{len(rows)}][{degree + 2}] = {{")
        for row in rows:
            out.append("    {" + ", ".join(hexf(x) for x in row) + "},")
        out.append("};")
    return out


def main():
    out = []
    ln2 = ln_f(Fraction(2))
    out.append("// Generated by tools/gen_maths_tables.py; do not edit.")
    out.append("#pragma once")
    out.append("namespace vlx::maths::tables {")

    # exp: 2^(j/128) for j = 0..127 as double-doubles; ln2/128 in three parts of which the
    # first two have 35 bits (exact products with |k| < 2^18); 128/ln2.
    n = 128
    step = ln2 / n
    l1 = leading_bits(step, 35)
    l2 = leading_bits(step - Fraction(l1), 35)
    l3 = nearest_double(step - Fraction(l1) - Fraction(l2))
    out.append(f"constexpr int exp_steps = {n};")
    out.append(f"constexpr double exp_steps_per_ln2 = {hexf(nearest_double(1 / step))};")
    out.append(f"constexpr double ln2_over_steps[3] = {{{hexf(l1)}, {hexf(l2)}, {hexf(l3)}}};")
    out.append("// 2^(j/128): the nearest double and the nearest double to the rest.")
    out.append(f"constexpr double exp2_fraction[{n}][2] = {{")
    for j in range(n):
        hi, lo = double_double(exp_f(Fraction(j, n) * ln2))
        out.append(f"    {{{hexf(hi)}, {hexf(lo)}}},")
    out.append("};")

    # log: for m in [1, 2) the index i = round(256 (m - 1)); c_i = 1/(1 + i/256) to 12
    # bits (1 and 1/2 at the ends, so that r = m c - 1 is exact there); from
    # i = 106 (1 + i/256 = 1.414..., about sqrt 2) on the entry stands for m/2 and holds -log(2 c_i) (the exponent
    # is then raised by one), so that x just below a power of two suffers no cancellation.
    out.append("// log: c, and -log(c) (or -log(2c) where m is taken as m/2) as a double-double.")
    out.append("constexpr int log_fold_index = 106;  // 1 + 106/256 = 1.4140625, about sqrt 2")
    out.append("constexpr double log_reduction[257][3] = {")
    for i in range(257):
        mid = 1 + Fraction(i, 256)
        if i == 0:
            c = 1.0
        elif i == 256:
            c = 0.5
        else:
            c = leading_bits(1 / mid, 12)
        folded = i >= 106
        value = -ln_f(Fraction(c) * (2 if folded else 1)) if not (i in (0, 256)) else Fraction(0)
        hi, lo = double_double(value)
        out.append(f"    {{{hexf(c)}, {hexf(hi)}, {hexf(lo)}}},")
    out.append("};")
    # log1p: the rows of log's table (the same c, the same fold), but -log c (-log 2c) as a
    # head on the grid of 2^-42 and the nearest double to the rest, so that E ln2_head +
    # head is exact for any exponent |E| < 2^10 (ln2_head has 42 bits).
    out.append("// log1p: c and -log(c) (-log(2c) from the fold on) as a head, a multiple of 2^-42, and")
    out.append("// the nearest double to the rest.")
    out.append("constexpr int log1p_fold_index = 106;")
    out.append("constexpr double log1p_reduction[257][3] = {")
    for i in range(257):
        if i == 0:
            c = 1.0
        elif i == 256:
            c = 0.5
        else:
            c = leading_bits(1 / (1 + Fraction(i, 256)), 12)
        value = Fraction(0) if i in (0, 256) else -ln_f(Fraction(c) * (2 if i >= 106 else 1))
        head = Fraction(round(value * 2**42), 2**42)
        out.append(f"    {{{hexf(c)}, {hexf(float(head))}, {hexf(nearest_double(value - head))}}},")
    out.append("};")
    hi = leading_bits(ln2, 42)
    mid = nearest_double(ln2 - Fraction(hi))
    out.append(f"// ln 2 as a 42-bit head (exact times any exponent) and the nearest double to the rest.")
    out.append(f"constexpr double ln2_head = {hexf(hi)};")
    out.append(f"constexpr double ln2_tail = {hexf(mid)};")
    out.append(f"constexpr double ln2_tail2 = {hexf(nearest_double(ln2 - Fraction(hi) - Fraction(mid)))};")
    # log's first attempt: the same 257 cells of width 1/256, but c_i with 9 or 10 bits
    # (c = C 2^-q, C < 2^q, the largest q for which it works) chosen so that |m c - 1| <
    # 2^(1-q) over the whole cell: then m c - 1 is a multiple of 2^-(52+q) below 2^53 of
    # them, one double, exact with or without a fused multiply-add. -log c (or -log 2c
    # where the row is folded) as a head on the grid of 2^-42 (so that e ln2_head + head is
    # exact) and the nearest double to the rest. Checked here, for the bounds of log_core.h:
    # |r| < 2^-8.5 everywhere; |head| >= |r| off the two ends (an exact fast_two_sum);
    # r^2 <= 2^-8.9 |log x|, |r|^3 <= 2^-17.9 |log x|, |r|^8/8 <= 2^-65.5 |log x| and
    # |r|^9/9 <= 2^-74.5 |log x| over every cell but the two ends (where log x = log1p(r)).
    out.append("// log's first attempt: c (r = m c - 1 exact), -log c on the grid of 2^-42, the rest.")
    out.append("constexpr double log_quick_reduction[257][3] = {")
    grid = Fraction(1, 2 ** 42)
    for i in range(257):
        low_m = max(Fraction(1), 1 + Fraction(2 * i - 1, 512))
        high_m = min(Fraction(2), 1 + Fraction(2 * i + 1, 512))
        folded = i >= 106
        if i in (0, 256):
            c = Fraction(1) if i == 0 else Fraction(1, 2)
            r_max = max(abs(low_m * c - 1), abs(high_m * c - 1))
        else:
            for q in (10, 9):
                candidates = []
                centre = round((2 ** q) / (1 + Fraction(i, 256)))
                for big_c in range(centre - 3, centre + 4):
                    cc = Fraction(big_c, 2 ** q)
                    candidates.append((max(abs(low_m * cc - 1), abs(high_m * cc - 1)), cc))
                r_max, c = min(candidates)
                if r_max < Fraction(2) ** (1 - q) and c.denominator <= 2 ** q:
                    break
            else:
                raise SystemExit(f"log_quick_reduction: no exact c for row {i}")
        assert float(r_max) < 2 ** -8.5, i
        value = -ln_f(c * (2 if folded else 1)) if i not in (0, 256) else Fraction(0)
        head = Fraction(round(value / grid)) * grid
        tail = nearest_double(value - head)
        if i not in (0, 256):
            low_log = abs(ln_f(low_m / (2 if folded else 1)))
            high_log = abs(ln_f(high_m / (2 if folded else 1)))
            least_log = min(low_log, high_log)
            assert abs(head) >= r_max, i
            assert float(r_max) ** 2 <= float(least_log) * 2 ** -8.9, i
            assert float(r_max) ** 3 <= float(least_log) * 2 ** -17.9, i
            assert float(r_max) ** 8 / 8 <= float(least_log) * 2 ** -65.5, i
            assert float(r_max) ** 9 / 9 <= float(least_log) * 2 ** -74.5, i
        out.append(f"    {{{hexf(float(c))}, {hexf(float(head))}, {hexf(tail)}}},")
    out.append("};")
    # exp's first attempts: ln2/128 as the 35-bit part above and the nearest double to the rest.
    l_rest = nearest_double(ln2 / 128 - Fraction(leading_bits(ln2 / 128, 35)))
    out.append(f"constexpr double ln2_over_steps_rest = {hexf(l_rest)};")
    # sin and cos, second attempt: x = k pi/64 + r with |r| <= pi/128; pi/64 in two 33-bit
    # parts (exact times |k| < 2^20) and the nearest double to the rest; sin(j pi/64) is
    # the row 2j of the first attempt's table below.
    pi = frac(pi_decimal())
    step = pi / 64
    p1 = leading_bits(step, 33)
    p2 = leading_bits(step - Fraction(p1), 33)
    p3 = nearest_double(step - Fraction(p1) - Fraction(p2))
    out.append(f"constexpr double sixty_four_over_pi = {hexf(nearest_double(1 / step))};")
    out.append(f"constexpr double pi_over_64[3] = {{{hexf(p1)}, {hexf(p2)}, {hexf(p3)}}};")
    pid = pi_decimal()
    # The first attempt of sin and cos: x = k pi/128 + r with |r| <= pi/256; pi/128 in two
    # 32-bit parts (exact times |k| < 2^21) and the nearest double to the rest; sin(j pi/128),
    # j = 0..255, as double-doubles (cos(j pi/128) is the row j + 64).
    fine_step = pi / 128
    q1 = leading_bits(fine_step, 32)
    q2 = leading_bits(fine_step - Fraction(q1), 32)
    q3 = nearest_double(fine_step - Fraction(q1) - Fraction(q2))
    out.append(f"constexpr double one_twenty_eight_over_pi = {hexf(nearest_double(1 / fine_step))};")
    out.append(f"constexpr double pi_over_128[3] = {{{hexf(q1)}, {hexf(q2)}, {hexf(q3)}}};")
    out.append("constexpr double sin_of_fine_step[256][2] = {")
    for j in range(256):
        if j in (0, 128):
            hi, lo = 0.0, 0.0
        elif j in (64, 192):
            hi, lo = (1.0 if j == 64 else -1.0), 0.0
        else:
            sv, _ = sin_cos_decimal(pid * j / 128)
            hi, lo = double_double(frac(sv))
        out.append(f"    {{{hexf(hi)}, {hexf(lo)}}},")
    out.append("};")
    hpi = double_double(pi / 2)
    out.append(f"constexpr double half_pi[2] = {{{hexf(hpi[0])}, {hexf(hpi[1])}}};")
    # atan's first attempt: atan y = atan c + atan((a y - b)/(b y + a)) with the row
    # {a, b, atan c as a double-double} chosen by the top bits of y: the sign and the
    # exponent field and 4 bits of the fraction (16 rows an octave over [2^-8, 2^6)), b = c
    # the middle of the row's interval and a = 1; below 2^-8 the row {1, 0, 0} (the series
    # at 0), from 2^6 on {0, 1, pi/2} (atan y = pi/2 - atan(1/y)).
    atan_fraction_bits = 4
    atan_shift = 52 - atan_fraction_bits
    low_field = struct.unpack("<Q", struct.pack("<d", 2.0 ** -8))[0] >> atan_shift
    high_field = struct.unpack("<Q", struct.pack("<d", 2.0 ** 6))[0] >> atan_shift
    out.append(f"constexpr int atan_row_shift = {atan_shift};")
    out.append(f"constexpr int atan_first_field = {low_field - 1};  // the top bits of y below 2^-8, less one")
    out.append(f"constexpr int atan_rows = {high_field - low_field + 2};")
    out.append(f"alignas(32) constexpr double atan_reduction[{high_field - low_field + 2}][4] = {{")
    out.append("    {0x1p+0, 0x0p+0, 0x0p+0, 0x0p+0},")
    half_pi_dec = pid / 2
    for field in range(low_field, high_field):
        middle = struct.unpack("<d", struct.pack("<Q", (field << atan_shift) | (1 << (atan_shift - 1))))[0]
        c = D(Fraction(middle).numerator) / D(Fraction(middle).denominator)
        value = atan_decimal(c) if middle <= 1 else half_pi_dec - atan_decimal(1 / c)
        hi, lo = double_double(frac(value))
        out.append(f"    {{0x1p+0, {hexf(middle)}, {hexf(hi)}, {hexf(lo)}}},")
    out.append(f"    {{0x0p+0, 0x1p+0, {hexf(hpi[0])}, {hexf(hpi[1])}}},")
    out.append("};")
    # asin's first attempt. Below 1/2: asin(c + h) = sum of q_k h^k at c = i/128, i = 0..64
    # (|h| <= 2^-8), q_0 = asin c and q_1 = 1/sqrt(1 - c^2) as double-doubles, q_2..q_8 as
    # doubles; asin' = g satisfies (1 - x^2) g' = x g, so that its coefficients at c follow
    # (1 - c^2) (k + 1) g_(k+1) = (2k + 1) c g_k + k g_(k-1), and q_(k+1) = g_k/(k + 1).
    # From 1/2 on: asin(1 - u) = pi/2 - sqrt(2u) S(u) with S(u) = sum of s_k u^k,
    # s_k = (2k)!/(8^k k!^2 (2k + 1)) (asin's own series at sqrt(u/2)), taken at
    # u0 = j/64, j = 0..32 (|h| <= 2^-7): S's coefficients there are sum over k of
    # s_k binomial(k, m) u0^(k - m), the first two as double-doubles.
    # Each row is checked here for what the bound in src/maths/atan_asin.cpp assumes: the
    # terms past h^8 below 2^-68 of the value, and h^2 (q_2 + q_3 h + ...) below 2^-15.75 of
    # asin(c - 2^-8) (below 1/2), below 2^-18 of S (from 1/2 on).
    def asin_coefficients(c, count):
        a = 1 - c * c
        g = [1 / a.sqrt()]
        for k in range(count):
            g.append(((2 * k + 1) * c * g[k] + k * (g[k - 1] if k else 0)) / (a * (k + 1)))
        return [atan_decimal(c / a.sqrt())] + [g[k] / (k + 1) for k in range(count)]

    def s_coefficients(u0, count, terms=400):
        s_series = []
        ak = D(1)
        for k in range(terms):
            s_series.append(ak / D(2) ** k)
            ak = ak * (2 * k + 1) ** 2 / ((2 * k + 2) * (2 * k + 3))
        out_c = []
        for m in range(count + 1):
            total, binomial = D(0), 1
            for k in range(m, terms):
                total += s_series[k] * binomial * (u0 ** (k - m) if k > m else D(1))
                binomial = binomial * (k + 1) // (k + 1 - m)
            out_c.append(total)
        return out_c

    def asin_row(q, delta, smallest_value, square_part_limit):
        tail = sum(q[k] * delta ** k for k in range(9, len(q)))
        assert tail < D(2) ** -68 * smallest_value, "asin: the series past h^8 is too large"
        square_part = sum(q[k] * delta ** k for k in range(2, len(q)))
        assert square_part < square_part_limit * smallest_value, "asin: h^2 part too large"
        q0, q1 = double_double(frac(q[0])), double_double(frac(q[1]))
        rest = [hexf(nearest_double(frac(v))) for v in q[2:9]]
        return "    {" + ", ".join([hexf(q0[0]), hexf(q0[1]), hexf(q1[0]), hexf(q1[1])] + rest + ["0x0p+0"]) + "},"

    out.append("alignas(32) constexpr double asin_below_half[65][12] = {")
    for i in range(65):
        c = D(i) / 128
        q = asin_coefficients(c, 30)
        # At c = 0 both parts are largest against the value at h = 2^-8 (they hold y^3).
        low_end = c - D(1) / 256
        smallest = D(1) / 256 if i == 0 else atan_decimal(low_end / (1 - low_end * low_end).sqrt())
        out.append(asin_row(q, D(1) / 256, smallest, D(2) ** D("-15.75")))
    out.append("};")
    out.append("alignas(32) constexpr double asin_from_half[33][12] = {")
    for j in range(33):
        q = s_coefficients(D(j) / 64, 30)
        out.append(asin_row(q, D(1) / 128, D(1), D(2) ** -18))
    out.append("};")
    # atan's series after the first term, (-1)^k/(2k + 1) for k = 1..8, as double-doubles.
    out.append("constexpr double atan_series[8][2] = {")
    for k in range(1, 9):
        hi, lo = double_double(Fraction((-1) ** k, 2 * k + 1))
        out.append(f"    {{{hexf(hi)}, {hexf(lo)}}},")
    out.append("};")
    # lgamma: the Taylor coefficients at 1 and at 2, (-1)^k zeta(k)/k and (-1)^k
    # (zeta(k) - 1)/k for k = 2..31 (the first, -gamma and 1 - gamma, as double-doubles);
    # log(2 pi)/2 as a double-double; Stirling's B_2k / (2k (2k - 1)).
    bern = bernoulli(40)
    euler = D("0.57721566490153286060651209008240243104215933593992359880576723")
    zetas = {k: zeta_decimal(k, bern) for k in range(2, 32)}
    g = double_double(frac(euler))
    out.append(f"constexpr double euler_gamma[2] = {{{hexf(g[0])}, {hexf(g[1])}}};")
    g1 = double_double(1 - frac(euler))
    out.append(f"constexpr double one_minus_euler_gamma[2] = {{{hexf(g1[0])}, {hexf(g1[1])}}};")
    out.append("constexpr double lgamma_at_one[30] = {")
    out.append("    " + ", ".join(hexf(nearest_double(frac(zetas[k]) * (-1) ** k / k)) for k in range(2, 32)) + "};")
    out.append("constexpr double lgamma_at_two[30] = {")
    out.append("    " + ", ".join(hexf(nearest_double((frac(zetas[k]) - 1) * (-1) ** k / k)) for k in range(2, 32)) + "};")
    half_log = double_double(frac((2 * pid).ln()) / 2)
    out.append(f"constexpr double half_log_two_pi[2] = {{{hexf(half_log[0])}, {hexf(half_log[1])}}};")
    out.append("constexpr double stirling[11] = {")
    out.append("    " + ", ".join(hexf(nearest_double(bern[2 * k] / (2 * k * (2 * k - 1)))) for k in range(1, 12)) + "};")
    # The same coefficients exactly, numerator and denominator, for the wide evaluation.
    out.append("constexpr long long stirling_exact[13][2] = {")
    for k in range(1, 14):
        c = bern[2 * k] / (2 * k * (2 * k - 1))
        out.append(f"    {{{c.numerator}, {c.denominator}}},")
    out.append("};")
    ipi = double_double(pi)
    out.append(f"constexpr double pi[2] = {{{hexf(ipi[0])}, {hexf(ipi[1])}}};")
    # lgamma's Taylor series at c = j/32 for j = 67..384 (x in [2.1, 12)): lgamma(c) and
    # psi(c) as double-doubles, then (-1)^k zeta(k, c)/k for k = 2..8.
    first, last = 67, 384
    out.append(f"constexpr int lgamma_taylor_first = {first};  // the row of c = {first}/32")
    out.append(f"constexpr double lgamma_taylor[{last - first + 1}][11] = {{")
    for row in lgamma_taylor_rows([Fraction(j, 32) for j in range(first, last + 1)], bernoulli(50), pid):
        out.append("    {" + ", ".join(hexf(v) for v in row) + "},")
    out.append("};")
    # log(2 pi)/2 - 1/2, the constant of Stirling's series written with (x - 1/2)(log x - 1);
    # log pi; (-1)^k / (2k + 1)!, k = 0..13, the series of sin, as double-doubles.
    sc = double_double(frac((2 * pid).ln()) / 2 - Fraction(1, 2))
    out.append(f"constexpr double stirling_constant[2] = {{{hexf(sc[0])}, {hexf(sc[1])}}};")
    lp = double_double(frac(pid.ln()))
    out.append(f"constexpr double log_pi[2] = {{{hexf(lp[0])}, {hexf(lp[1])}}};")
    out.append("constexpr double sine_series[14][2] = {")
    factorial = 1
    for k in range(14):
        if k:
            factorial *= (2 * k) * (2 * k + 1)
        hi, lo = double_double(Fraction((-1) ** k, factorial))
        out.append(f"    {{{hexf(hi)}, {hexf(lo)}}},")
    out.append("};")
    # erf and erfc (src/maths/erf.cpp): piecewise polynomials on 16 pieces a binade, the
    # piece of x >= 1/8 (of erf) or x >= 1/2 (of erfc's R) named by the top bits of x.
    out.extend(erf_tables())
    sixth = double_double(Fraction(1, 6))
    out.append(f"constexpr double one_sixth[2] = {{{hexf(sixth[0])}, {hexf(sixth[1])}}};")
    third = double_double(Fraction(1, 3))
    out.append(f"constexpr double one_third[2] = {{{hexf(third[0])}, {hexf(third[1])}}};")
    out.append("}  // namespace vlx::maths::tables")
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
