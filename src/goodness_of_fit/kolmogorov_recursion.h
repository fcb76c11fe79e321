#pragma once
// The exact distribution of D(n) by the recursion on the sample size, written once over
// the number type that carries it. The recursion sums terms of alternating sign that are
// far larger than its result, so it is run in a format much wider than double and
// rounded to double once, at the end.
//
// With t = n d, m = floor(t) and L = min(2m, n):
//   Q(i) = i^i / i!                                  for 0 <= i <= L,
//   Q(i) -= 2t sum_{j=0}^{floor(i-t)} A(j) B(i-j)    for m < i <= L,
//   Q(i)  = sum_{j=1}^{floor(2t)} C(j) Q(i-j)        for L < i <= n,
//   P(D(n) < d) = n! Q(n) / n^n,
// where A(j) = (t+j)^(j-1) / j!, B(r) = (r-t)^r / r! and C(j) = (-1)^(j-1) (2t-j)^j / j!.
// Each factor depends on one index only, so the three are tabulated once per call and the
// correction becomes a short convolution.
#include <algorithm>
#include <array>

namespace vlx::kolmogorov {

// base^exponent for exponent >= 0, by squaring.
template <class Real>
Real integer_power(Real base, int exponent) {
    Real result(1);
    while (exponent > 0) {
        if (exponent & 1) result *= base;
        exponent >>= 1;
        if (exponent > 0) base *= base;
    }
    return result;
}

// Format names the number type that carries the recursion and what it needs besides
// the arithmetic:
//   using Real;
//   static Real product(int n, double d)     n d without rounding
//   static int floor_of(const Real& x)       floor(x), for 0 <= x < 2^30
//   static double rounded(const Real& x)     x rounded to double
// Room for sizes up to Size.
template <class Format, int Size>
struct Recursion {
    using Real = typename Format::Real;
    std::array<Real, Size + 1> factorial, q, a, b, c;

    // P(D(n) < d) for 1 <= n <= Size and 0 <= d < 1.
    double distribution(int n, double d) {
        const Real t = Format::product(n, d);
        const int m = Format::floor_of(t);
        const int k = Format::floor_of(t + t);
        if (k < 1) return 0.0;
        const int last_corrected = std::min(2 * m, n);

        factorial[0] = Real(1);
        for (int i = 1; i <= n; ++i) factorial[i] = factorial[i - 1] * Real(i);
        q[0] = Real(1);
        for (int i = 1; i <= last_corrected; ++i)
            q[i] = integer_power(Real(i), i) / factorial[i];

        // Step of the correction: J(i) = floor(i - t) = i - first_b, with first_b the
        // smallest r for which r - t >= 0.
        const int first_b = (Real(m) == t) ? m : m + 1;
        if (last_corrected > m) {
            const Real two_t = t + t;
            const int terms = last_corrected - first_b + 1;
            for (int j = 0; j < terms; ++j) {
                const Real base = t + Real(j);
                a[j] = (j == 0 ? Real(1) / t : integer_power(base, j - 1)) / factorial[j];
            }
            for (int r = first_b; r <= last_corrected; ++r)
                b[r] = integer_power(Real(r) - t, r) / factorial[r];
            for (int i = m + 1; i <= last_corrected; ++i) {
                Real sum(0);
                for (int j = 0; j <= i - first_b; ++j) sum += a[j] * b[i - j];
                q[i] -= two_t * sum;
            }
        }

        if (last_corrected < n) {
            const Real two_t = t + t;
            for (int j = 1; j <= k; ++j) {
                const Real term = integer_power(two_t - Real(j), j) / factorial[j];
                c[j] = (j % 2 == 1) ? term : -term;
            }
            for (int i = last_corrected + 1; i <= n; ++i) {
                Real sum(0);
                for (int j = 1; j <= k; ++j) sum += c[j] * q[i - j];
                q[i] = sum;
            }
        }

        const double p = Format::rounded(q[n] * (factorial[n] / integer_power(Real(n), n)));
        return std::clamp(p, 0.0, 1.0);
    }
};

}  // namespace vlx::kolmogorov
