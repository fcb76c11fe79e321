// X03AAF: an inner product with two constant terms, in additional precision.
//
// X03AAF(a, isizea, b, isizeb, n, istepa, istepb, c1, c2, d1, d2, sw, ifail):
//   d1 + d2 = c1 + c2 + sum of a(1 + (k-1) istepa) b(1 + (k-1) istepb), k = 1..n.
// With sw true the sum is accumulated as a double-double: every product split exactly
// into two reals (Dekker's product on Veltkamp's splitting), every addition carrying its
// rounding error (Knuth's two-sum); d1 is the accumulated pair rounded to a real and d2
// the remainder that d1 does not hold, so that a caller can pass the pair on as the
// constant terms of a further call. With sw false the sum is a plain one and d2 = 0.
// Choices where the interface leaves them open: n < 1 gives c1 + c2; a product or sum
// that is not finite gives the plain sum in d1 and 0 in d2; failure 1 for a stride below
// 1 and failure 2 for a vector whose available length (isizea, isizeb) is below what the
// count and stride reach, both with n >= 1 and with d1 and d2 left as they were.
#include <cmath>
#include <cstdint>

#include "standin/standin.h"

namespace {

struct DoubleDouble {
    double hi, lo;
};

DoubleDouble two_sum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// Exact for |a| >= |b| (or a zero).
DoubleDouble fast_two_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

DoubleDouble split(double a) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// a b = hi + lo exactly, unless lo underflows. The splitting overflows above 2^996, so a
// factor that large first hands a power of two to the other factor (both exactly).
DoubleDouble two_product(double a, double b) {
    constexpr double splitting_limit = 0x1p996;
    if (std::fabs(a) > splitting_limit) {
        a *= 0x1p-60;
        b *= 0x1p60;
    } else if (std::fabs(b) > splitting_limit) {
        b *= 0x1p-60;
        a *= 0x1p60;
    }
    const double p = a * b;
    const DoubleDouble x = split(a), y = split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

DoubleDouble add(DoubleDouble x, DoubleDouble y) {
    const DoubleDouble s = two_sum(x.hi, y.hi), t = two_sum(x.lo, y.lo);
    const DoubleDouble u = fast_two_sum(s.hi, s.lo + t.hi);
    return fast_two_sum(u.hi, u.lo + t.lo);
}

bool reaches(std::int64_t available, std::int64_t count, std::int64_t step) {
    return available >= 1 + (count - 1) * step;
}

}  // namespace

STANDIN_ROUTINE(X03AAF) {
    const double* a = call.at<const double>(1);
    const double* b = call.at<const double>(3);
    const std::int64_t count = call.integer(5), step_a = call.integer(6), step_b = call.integer(7);
    // The constant terms are read before anything is written: they may be the results.
    const double c1 = call.real(8), c2 = call.real(9);
    if (count >= 1 && (step_a < 1 || step_b < 1)) return call.fail(1, "a stride is below 1");
    if (count >= 1 && !(reaches(call.integer(2), count, step_a) &&
                        reaches(call.integer(4), count, step_b)))
        return call.fail(2, "a vector is shorter than its count and stride reach");

    const auto plain_sum = [&] {
        double plain = c1 + c2;
        for (std::int64_t k = 0; k < count; ++k) plain += a[k * step_a] * b[k * step_b];
        return plain;
    };
    double sum = 0.0, carry = 0.0;
    if (call.integer(12) != 0) {
        DoubleDouble total = two_sum(c1, c2);
        for (std::int64_t k = 0; k < count; ++k)
            total = add(total, two_product(a[k * step_a], b[k * step_b]));
        if (std::isfinite(total.hi) && std::isfinite(total.lo)) {
            sum = total.hi;
            carry = total.lo;
        } else {
            sum = plain_sum();
        }
    } else {
        sum = plain_sum();
    }
    *call.at<double>(10) = sum;
    *call.at<double>(11) = carry;
    call.succeed();
}
