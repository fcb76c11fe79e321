#!/usr/bin/env python3
"""Writes the constant tables of src/maths/ as one C++ header.

Every value is computed here in exact rational arithmetic or in Python's decimal module
at 80 digits (its exp and ln are correctly rounded at the context precision), then split
into doubles exactly; the header holds them as hexadecimal literals, so that both builds
read the same bits.
Usage: gen_maths_tables.py OUTPUT_HEADER
"""
import decimal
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
    hi = leading_bits(ln2, 42)
    mid = nearest_double(ln2 - Fraction(hi))
    out.append(f"// ln 2 as a 42-bit head (exact times any exponent) and the nearest double to the rest.")
    out.append(f"constexpr double ln2_head = {hexf(hi)};")
    out.append(f"constexpr double ln2_tail = {hexf(mid)};")
    out.append(f"constexpr double ln2_tail2 = {hexf(nearest_double(ln2 - Fraction(hi) - Fraction(mid)))};")
    # sin and cos: x = k pi/64 + r with |r| <= pi/128; pi/64 in two 33-bit parts (exact
    # times |k| < 2^20) and the nearest double to the rest; sin(j pi/64), j = 0..127, as
    # double-doubles (cos(j pi/64) is the row j + 32).
    pi = frac(pi_decimal())
    step = pi / 64
    p1 = leading_bits(step, 33)
    p2 = leading_bits(step - Fraction(p1), 33)
    p3 = nearest_double(step - Fraction(p1) - Fraction(p2))
    out.append(f"constexpr double sixty_four_over_pi = {hexf(nearest_double(1 / step))};")
    out.append(f"constexpr double pi_over_64[3] = {{{hexf(p1)}, {hexf(p2)}, {hexf(p3)}}};")
    out.append("constexpr double sin_of_step[128][2] = {")
    pid = pi_decimal()
    for j in range(128):
        if j in (0, 64):
            hi, lo = 0.0, 0.0
        elif j in (32, 96):
            hi, lo = (1.0 if j == 32 else -1.0), 0.0
        else:
            sv, _ = sin_cos_decimal(pid * j / 64)
            hi, lo = double_double(frac(sv))
        out.append(f"    {{{hexf(hi)}, {hexf(lo)}}},")
    out.append("};")
    hpi = double_double(pi / 2)
    out.append(f"constexpr double half_pi[2] = {{{hexf(hpi[0])}, {hexf(hpi[1])}}};")
    # atan: atan(j/128) for j = 0..128 as double-doubles.
    out.append("constexpr double atan_of_point[129][2] = {")
    for j in range(129):
        hi, lo = double_double(frac(atan_decimal(D(j) / 128))) if j else (0.0, 0.0)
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
    # erfc: at the centres c = 1/2 + k/32, k = 0..144, erfc(c) and 2/sqrt(pi) exp(-c^2) as
    # double-doubles; 2/sqrt(pi) as a double-double.
    with decimal.localcontext() as context:
        context.prec = 110
        sqrt_pi = pi_decimal().sqrt()
        def erf_decimal(c):
            total = term = c
            n = 0
            while abs(term) > D(10) ** -105:
                n += 1
                term = -term * c * c / n
                total += term / (2 * n + 1)
            return 2 * total / sqrt_pi
        out.append("constexpr double erfc_at_centre[145][4] = {")
        for k in range(145):
            c = D(1) / 2 + D(k) / 32
            hi, lo = double_double(frac(1 - erf_decimal(c)))
            ghi, glo = double_double(frac(2 / sqrt_pi * (-c * c).exp()))
            out.append(f"    {{{hexf(hi)}, {hexf(lo)}, {hexf(ghi)}, {hexf(glo)}}},")
        out.append("};")
        tsp = double_double(frac(2 / sqrt_pi))
        out.append(f"constexpr double two_over_sqrt_pi[2] = {{{hexf(tsp[0])}, {hexf(tsp[1])}}};")
        isp = double_double(frac(1 / sqrt_pi))
        out.append(f"constexpr double one_over_sqrt_pi_dd[2] = {{{hexf(isp[0])}, {hexf(isp[1])}}};")
    sixth = double_double(Fraction(1, 6))
    out.append(f"constexpr double one_sixth[2] = {{{hexf(sixth[0])}, {hexf(sixth[1])}}};")
    third = double_double(Fraction(1, 3))
    out.append(f"constexpr double one_third[2] = {{{hexf(third[0])}, {hexf(third[1])}}};")
    out.append("}  // namespace vlx::maths::tables")
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
