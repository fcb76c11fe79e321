#pragma once
// Double-double arithmetic: a value is the unevaluated sum hi + lo of two doubles with
// |lo| <= ulp(hi) / 2, about 106 bits. Built on the error-free transformations (the exact
// error of a rounded sum or product is itself a double), in plain double arithmetic that
// every compiler evaluates as written once contraction into fused multiply-adds is off.
// Factors must stay below 2^996 in magnitude, where Dekker's splitting would overflow.
#include <cmath>

// Division, and the powers of the recursions (kolmogorov_recursion.h), are always inlined,
// as the other operations are by the compiler's choice: a call passes and returns a
// double-double in registers on Linux, but through memory under the Windows x64 convention
// (a 16-byte structure by reference, the result by a hidden pointer).
#if defined(_MSC_VER)
#define VLX_WIDE_INLINE __forceinline
#elif defined(__GNUC__)
#define VLX_WIDE_INLINE inline __attribute__((always_inline))
#else
#define VLX_WIDE_INLINE inline
#endif

namespace vlx::wide {

struct DoubleDouble {
    // Default construction leaves the value unset, as for a double; DoubleDouble{} is zero.
    double hi, lo;

    DoubleDouble() = default;
    constexpr DoubleDouble(double x) : hi(x), lo(0.0) {}  // NOLINT: widening is exact
    constexpr DoubleDouble(int x) : hi(double(x)), lo(0.0) {}  // NOLINT: exact
    constexpr DoubleDouble(double high, double low) : hi(high), lo(low) {}
};

namespace detail {

// s + e = a + b exactly, s = fl(a + b).
inline DoubleDouble two_sum(double a, double b) {
    const double s = a + b;
    const double b_part = s - a;
    const double e = (a - (s - b_part)) + (b - b_part);
    return {s, e};
}

// The same for |a| >= |b| (or a = 0).
inline DoubleDouble quick_two_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// Dekker's splitting of a into two halves of 26 bits each, a = high + low.
inline void split(double a, double& high, double& low) {
    constexpr double splitter = 134217729.0;  // 2^27 + 1
    const double c = splitter * a;
    high = c - (c - a);
    low = a - high;
}

// p + e = a b exactly, p = fl(a b).
inline DoubleDouble two_product(double a, double b) {
    const double p = a * b;
    double a_high, a_low, b_high, b_low;
    split(a, a_high, a_low);
    split(b, b_high, b_low);
    const double e = ((a_high * b_high - p) + a_high * b_low + a_low * b_high) + a_low * b_low;
    return {p, e};
}

}  // namespace detail

inline DoubleDouble operator-(const DoubleDouble& a) { return {-a.hi, -a.lo}; }

inline DoubleDouble operator+(const DoubleDouble& a, const DoubleDouble& b) {
    // The accurate sum: both pairs of parts added with their errors.
    const DoubleDouble high = detail::two_sum(a.hi, b.hi);
    const DoubleDouble low = detail::two_sum(a.lo, b.lo);
    DoubleDouble s = detail::quick_two_sum(high.hi, high.lo + low.hi);
    return detail::quick_two_sum(s.hi, s.lo + low.lo);
}

inline DoubleDouble operator-(const DoubleDouble& a, const DoubleDouble& b) { return a + (-b); }

inline DoubleDouble operator*(const DoubleDouble& a, const DoubleDouble& b) {
    DoubleDouble p = detail::two_product(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return detail::quick_two_sum(p.hi, p.lo);
}

VLX_WIDE_INLINE DoubleDouble operator/(const DoubleDouble& a, const DoubleDouble& b) {
    // Three quotient digits, each from the remainder left by the ones before.
    const double q1 = a.hi / b.hi;
    DoubleDouble r = a - b * DoubleDouble(q1);
    const double q2 = r.hi / b.hi;
    r = r - b * DoubleDouble(q2);
    const double q3 = r.hi / b.hi;
    const DoubleDouble q = detail::quick_two_sum(q1, q2);
    return q + DoubleDouble(q3);
}

inline DoubleDouble& operator+=(DoubleDouble& a, const DoubleDouble& b) { return a = a + b; }
inline DoubleDouble& operator-=(DoubleDouble& a, const DoubleDouble& b) { return a = a - b; }
inline DoubleDouble& operator*=(DoubleDouble& a, const DoubleDouble& b) { return a = a * b; }

inline bool operator==(const DoubleDouble& a, const DoubleDouble& b) {
    return a.hi == b.hi && a.lo == b.lo;
}

// The value rounded to double: hi, since |lo| is at most half an ulp of hi.
inline double to_double(const DoubleDouble& a) { return a.hi; }

// floor(a) for 0 <= a < 2^31.
inline int floor_to_int(const DoubleDouble& a) {
    // floor of a double below 2^31 in magnitude, by conversion toward zero (std::floor is a
    // call into the C runtime in the DLL).
    const auto floor_of = [](double x) {
        const int toward_zero = int(x);
        return double(toward_zero) > x ? toward_zero - 1 : toward_zero;
    };
    const int high = floor_of(a.hi);
    if (double(high) != a.hi) return high;
    return high + floor_of(a.lo);
}

// sum_{j < count} x[j] y[-j] (y runs backwards).
inline DoubleDouble dot_reversed(const DoubleDouble* x, const DoubleDouble* y, int count) {
    DoubleDouble sum = x[0] * y[0];
    for (int j = 1; j < count; ++j) sum += x[j] * y[-j];
    return sum;
}

// n d without rounding.
inline DoubleDouble exact_product(int n, double d) { return detail::two_product(double(n), d); }

}  // namespace vlx::wide
