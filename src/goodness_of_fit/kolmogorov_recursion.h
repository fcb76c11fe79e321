#pragma once
// The exact distribution of D(n) by the recursion on the sample size, written once over
// the number type that carries it. The recursion sums terms of alternating sign that are
// far larger than its result, so it runs in a format much wider than double and is
// rounded to double once, at the end.
//
// With t = n d, m = floor(t), k = floor(2t) and L = min(2m, n):
//   Q(i) = i^i / i!                                      for 0 <= i <= L,
//   Q(i) -= sum_{j=0}^{floor(i-t)} A(j) B(i-j)           for m < i <= L,
//   Q(i)  = sum_{j=1}^{k} C(j) Q(i-j)                    for L < i <= n,
//   P(D(n) < d) = n! Q(n) / n^n,
// where A(j) = 2t (t+j)^(j-1) / j! (so A(0) = 2), B(r) = (r-t)^r / r! and
// C(j) = (-1)^(j-1) (2t-j)^j / j!. Each factor depends on one index only, so the three are
// tabulated once per call and the correction becomes a short convolution.
//
// Every quantity is a power times a reciprocal factorial; the powers are formed onto the
// reciprocal, so that no intermediate exceeds the larger of the two ends (a format with
// the exponent range of double then serves up to n = 140). The only divisions are one for
// 1/n! and one at the end.
#include <algorithm>
#include <array>

#include "goodness_of_fit/double_double.h"

namespace vlx::kolmogorov {

// scale * base^exponent for exponent >= 0, by squaring.
template <class Real>
VLX_WIDE_INLINE Real scaled_power(Real base, int exponent, Real scale) {
    while (exponent > 0) {
        if (exponent & 1) scale *= base;
        exponent >>= 1;
        if (exponent > 0) base *= base;
    }
    return scale;
}

// Real: the arithmetic, construction from int and double (exact), and found beside it
//   double to_double(const Real&)     rounded to the nearest double
//   int floor_to_int(const Real&)     floor, for 0 <= x < 2^31
//   Real dot_reversed(const Real* x, const Real* y, int count)
//                                     sum_{j < count} x[j] y[-j], count >= 1
// Room for sizes up to Size.
template <class Real, int Size>
struct Recursion {
    std::array<Real, Size + 1> reciprocal_factorial, q, a, b, c;

    // P(D(n) < d) for 2 <= n <= Size and 0 <= d < 1.
    double distribution(int n, double d) { return std::clamp(to_double(value(n, d)), 0.0, 1.0); }

    // The same in Real, before its one rounding to double.
    Real value(int n, double d) {
        const Real t = Real(n) * Real(d);  // exact in every format used
        const Real two_t = t + t;
        const int m = floor_to_int(t);
        const int k = floor_to_int(two_t);
        if (k < 1) return Real(0);
        const int last_corrected = std::min(2 * m, n);

        Real factorial(1);
        for (int i = 2; i <= n; ++i) factorial *= Real(i);
        reciprocal_factorial[n] = Real(1) / factorial;
        for (int i = n; i >= 1; --i) reciprocal_factorial[i - 1] = reciprocal_factorial[i] * Real(i);

        q[0] = Real(1);
        for (int i = 1; i <= last_corrected; ++i)
            q[i] = scaled_power(Real(i), i, reciprocal_factorial[i]);

        if (last_corrected > m) {
            // B(r) is needed from the smallest r with r - t >= 0 on.
            const int first_b = (Real(m) == t) ? m : m + 1;
            a[0] = Real(2);
            for (int j = 1; j <= last_corrected - first_b; ++j)
                a[j] = scaled_power(t + Real(j), j - 1, two_t * reciprocal_factorial[j]);
            for (int r = first_b; r <= last_corrected; ++r)
                b[r] = scaled_power(Real(r) - t, r, reciprocal_factorial[r]);
            for (int i = m + 1; i <= last_corrected; ++i) {
                q[i] -= dot_reversed(&a[0], &b[i], i - first_b + 1);
            }
        }

        if (last_corrected < n) {
            for (int j = 1; j <= k; ++j) {
                const Real term = scaled_power(two_t - Real(j), j, reciprocal_factorial[j]);
                c[j] = (j % 2 == 1) ? term : -term;
            }
            for (int i = last_corrected + 1; i <= n; ++i) {
                q[i] = dot_reversed(&c[1], &q[i - 1], k);
            }
        }

        // n! / n^n = 1 / (n^n / n!).
        return q[n] / scaled_power(Real(n), n, reciprocal_factorial[n]);
    }
};

}  // namespace vlx::kolmogorov
