#pragma once
// The determinant as a pair: mantissa times 2^exponent, the mantissa kept within
// [1/16, 1) in magnitude and the exponent a multiple of 4 by exact scalings by 16.
#include <cmath>

namespace vlx::linalg {

struct DeterminantPair {
    double mantissa = 1.0;
    int exponent = 0;
};

// Brings the mantissa back into [1/16, 1). A zero or non-finite mantissa has no such
// form (the scaling would never end): the pair is left as it is and false returned.
inline bool normalise(DeterminantPair& pair) {
    if (pair.mantissa == 0.0 || !std::isfinite(pair.mantissa)) return false;
    while (std::fabs(pair.mantissa) >= 1.0) {
        pair.mantissa *= 0.0625;
        pair.exponent += 4;
    }
    while (std::fabs(pair.mantissa) < 0.0625) {
        pair.mantissa *= 16.0;
        pair.exponent -= 4;
    }
    return true;
}

// The pair times one pivot. The pivot's binary exponent is taken apart first (frexp), its
// multiple of 4 going to the exponent and the rest, with the fraction, to the mantissa: the
// mantissa's product then lies within [1/32, 8) and can neither underflow nor overflow,
// however small or large the pivot (a subnormal one included), where the plain product
// mantissa * pivot would lose a determinant that the pair can hold. Wherever that plain
// product is a normal number the pair is the same bit for bit, since scalings by powers of
// two are exact. False, with the pair as it was, for a zero or non-finite pivot.
inline bool multiply_by_pivot(DeterminantPair& pair, double pivot) {
    if (pivot == 0.0 || !std::isfinite(pivot)) return false;
    int binary_exponent = 0;
    const double fraction = std::frexp(pivot, &binary_exponent);  // 1/2 <= |fraction| < 1
    const int remainder = ((binary_exponent % 4) + 4) % 4;         // 0..3, also below zero
    DeterminantPair product{pair.mantissa * std::ldexp(fraction, remainder),
                            pair.exponent + (binary_exponent - remainder)};
    if (!normalise(product)) return false;
    pair = product;
    return true;
}

// The determinant as one real, the mantissa scaled by the power of two in one step:
// 2^exponent alone may leave the range of reals where the product does not. Wherever
// 2^exponent is representable this is the product of the two, bit for bit.
inline double determinant_value(double mantissa, int exponent) {
    return std::ldexp(mantissa, exponent);
}

}  // namespace vlx::linalg
