// erf, erfc and hypot where their methods change: at each seam (the ends of the near-zero
// series and of the scaled range, every binade of the piecewise polynomials, the start of
// exp(-x^2) R(x), the results below 2^-1022, the kernel's range of hypot and its scaling)
// and the doubles either side, within the error bound each file states. Runs in every tree,
// the Windows one under Wine.
//
// Reference values: mpmath 1.3 at 300 bits, each as the nearest double and the true value's
// offset from it in units in its last place (2^-1074 below 2^-1022).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "maths/maths.h"

namespace {

// Checks erf, erfc and hypot against tabulated reference values, measuring each error against the
// true value and not against its rounded double. Each row holds the arguments, the double nearest
// the true result and the signed remainder; a test evaluates the row, error_in_ulps turns the
// result into a distance, and that distance is compared with the function's bound. ulp_of supplies
// the unit: 2^-52 for 1.0, and a fixed 2^-1074 below 2^-1022, zero included, so ilogb never sees a
// zero. At a power of two the unit is the spacing above it, so the double just below 1.0 counts as
// half a unit away.
double ulp_of(double v) { return std::fabs(v) < 0x1p-1022 ? 0x1p-1074 : std::ldexp(1.0, std::ilogb(v) - 52); }

// |got - true| in units in the last place of the nearest double to the true value.
double error_in_ulps(double got, double nearest, double offset) {
    // The true value is nearest + offset * ulp, so the offset is subtracted after the difference
    // has been scaled to units. For erf(1.0) the offset is -0.2234: returning nearest scores
    // 0.2234, the double above it 1.2234 and the one below 0.7766. The unit comes from nearest,
    // not from got, so a result that has slipped into another binade is still measured on the
    // reference's scale. A NaN result gives a NaN here, which fails the comparison in either test.
    return std::fabs((got - nearest) / ulp_of(nearest) - offset);  // got - nearest exact nearby
}

// The offset is signed along the number line, not by magnitude: positive means that the true value
// lies above nearest, also for negative results. It is counted in ulp_of(nearest) and cannot
// exceed a half in size, or another double would be the nearest. The name selects the function to
// call and is printed when a row fails.
struct OneArgument {
    const char* function;
    double x, nearest, offset;
};

// After the first four rows the arguments come in threes: a seam and the double on either side.
// For erf a second group with x, nearest and offset all negated follows, since erf is odd;
// erfc(-x) is 2 - erfc(x), so its negative arguments have values of their own. Arguments must stay
// exact hexadecimal: beside erfc(4) one step in x moves the result by 17 units below the seam and
// 34 above it. At the smallest results a unit is a large part of the value: in the last rows the
// true value is 0.5087 of 2^-1074, so a result of 0 would score 0.5087.
const OneArgument erf_seams[] = {
    {"erf", 0x0.0000000000001p-1022, 0x0.0000000000001p-1022, 0.1284},
    {"erf", 0x0.0000000000002p-1022, 0x0.0000000000002p-1022, 0.2568},
    {"erf", -0x0.0000000000001p-1022, -0x0.0000000000001p-1022, -0.1284},
    {"erf", -0x0.0000000000002p-1022, -0x0.0000000000002p-1022, -0.2568},
    {"erf", 0x0.fffffffffffffp-1022, 0x1.20dd750429b6cp-1022, -0.0593},
    {"erf", 0x1.0000000000000p-1022, 0x1.20dd750429b6dp-1022, 0.0691},
    {"erf", 0x1.0000000000001p-1022, 0x1.20dd750429b6ep-1022, 0.1974},
    {"erf", -0x0.fffffffffffffp-1022, -0x1.20dd750429b6cp-1022, 0.0593},
    {"erf", -0x1.0000000000000p-1022, -0x1.20dd750429b6dp-1022, -0.0691},
    {"erf", -0x1.0000000000001p-1022, -0x1.20dd750429b6ep-1022, -0.1974},
    {"erf", 0x1.fffffffffffffp-901, 0x1.20dd750429b6dp-900, -0.4951},
    {"erf", 0x1.0000000000000p-900, 0x1.20dd750429b6dp-900, 0.0691},
    {"erf", 0x1.0000000000001p-900, 0x1.20dd750429b6ep-900, 0.1974},
    {"erf", -0x1.fffffffffffffp-901, -0x1.20dd750429b6dp-900, 0.4951},
    {"erf", -0x1.0000000000000p-900, -0x1.20dd750429b6dp-900, -0.0691},
    {"erf", -0x1.0000000000001p-900, -0x1.20dd750429b6ep-900, -0.1974},
    {"erf", 0x1.fffffffffffffp-4, 0x1.1f5e1a35c3b89p-3, -0.1016},
    {"erf", 0x1.0000000000000p-3, 0x1.1f5e1a35c3b89p-3, 0.4538},
    {"erf", 0x1.0000000000001p-3, 0x1.1f5e1a35c3b8bp-3, -0.4353},
    {"erf", -0x1.fffffffffffffp-4, -0x1.1f5e1a35c3b89p-3, 0.1016},
    {"erf", -0x1.0000000000000p-3, -0x1.1f5e1a35c3b89p-3, -0.4538},
    {"erf", -0x1.0000000000001p-3, -0x1.1f5e1a35c3b8bp-3, 0.4353},
    {"erf", 0x1.fffffffffffffp-3, 0x1.1af54e232d608p-2, 0.0336},
    {"erf", 0x1.0000000000000p-2, 0x1.1af54e232d609p-2, -0.4364},
    {"erf", 0x1.0000000000001p-2, 0x1.1af54e232d60ap-2, -0.3764},
    {"erf", -0x1.fffffffffffffp-3, -0x1.1af54e232d608p-2, -0.0336},
    {"erf", -0x1.0000000000000p-2, -0x1.1af54e232d609p-2, 0.4364},
    {"erf", -0x1.0000000000001p-2, -0x1.1af54e232d60ap-2, 0.3764},
    {"erf", 0x1.fffffffffffffp-2, 0x1.0a7ef5c18edd2p-1, -0.2682},
    {"erf", 0x1.0000000000000p-1, 0x1.0a7ef5c18edd2p-1, 0.1711},
    {"erf", 0x1.0000000000001p-1, 0x1.0a7ef5c18edd3p-1, 0.0499},
    {"erf", -0x1.fffffffffffffp-2, -0x1.0a7ef5c18edd2p-1, 0.2682},
    {"erf", -0x1.0000000000000p-1, -0x1.0a7ef5c18edd2p-1, -0.1711},
    {"erf", -0x1.0000000000001p-1, -0x1.0a7ef5c18edd3p-1, -0.0499},
    {"erf", 0x1.fffffffffffffp-1, 0x1.af767a741088ap-1, 0.3615},
    {"erf", 0x1.0000000000000p+0, 0x1.af767a741088bp-1, -0.2234},
    {"erf", 0x1.0000000000001p+0, 0x1.af767a741088cp-1, -0.3932},
    {"erf", -0x1.fffffffffffffp-1, -0x1.af767a741088ap-1, -0.3615},
    {"erf", -0x1.0000000000000p+0, -0x1.af767a741088bp-1, 0.2234},
    {"erf", -0x1.0000000000001p+0, -0x1.af767a741088cp-1, 0.3932},
    {"erf", 0x1.fffffffffffffp+0, 0x1.fd9ae142795e3p-1, 0.1575},
    {"erf", 0x1.0000000000000p+1, 0x1.fd9ae142795e3p-1, 0.1988},
    {"erf", 0x1.0000000000001p+1, 0x1.fd9ae142795e3p-1, 0.2815},
    {"erf", -0x1.fffffffffffffp+0, -0x1.fd9ae142795e3p-1, -0.1575},
    {"erf", -0x1.0000000000000p+1, -0x1.fd9ae142795e3p-1, -0.1988},
    {"erf", -0x1.0000000000001p+1, -0x1.fd9ae142795e3p-1, -0.2815},
    {"erf", 0x1.fffffffffffffp+1, 0x1.ffffff7b91176p-1, 0.1304},
    {"erf", 0x1.0000000000000p+2, 0x1.ffffff7b91176p-1, 0.1304},
    {"erf", 0x1.0000000000001p+2, 0x1.ffffff7b91176p-1, 0.1304},
    {"erf", -0x1.fffffffffffffp+1, -0x1.ffffff7b91176p-1, -0.1304},
    {"erf", -0x1.0000000000000p+2, -0x1.ffffff7b91176p-1, -0.1304},
    {"erf", -0x1.0000000000001p+2, -0x1.ffffff7b91176p-1, -0.1304},
    {"erf", 0x1.7999999999999p+2, 0x1.fffffffffffffp-1, 0.3523},
    {"erf", 0x1.799999999999ap+2, 0x1.fffffffffffffp-1, 0.3523},
    {"erf", 0x1.799999999999bp+2, 0x1.fffffffffffffp-1, 0.3523},
    {"erf", -0x1.7999999999999p+2, -0x1.fffffffffffffp-1, -0.3523},
    {"erf", -0x1.799999999999ap+2, -0x1.fffffffffffffp-1, -0.3523},
    {"erf", -0x1.799999999999bp+2, -0x1.fffffffffffffp-1, -0.3523},
    {"erfc", 0x1.fffffffffffffp-901, 0x1.0000000000000p+0, 0.0000},
    {"erfc", 0x1.0000000000000p-900, 0x1.0000000000000p+0, 0.0000},
    {"erfc", 0x1.0000000000001p-900, 0x1.0000000000000p+0, 0.0000},
    {"erfc", 0x1.fffffffffffffp-4, 0x1.b82879728f11ep-1, -0.2246},
    {"erfc", 0x1.0000000000000p-3, 0x1.b82879728f11ep-1, -0.3635},
    {"erfc", 0x1.0000000000001p-3, 0x1.b82879728f11dp-1, 0.3588},
    {"erfc", -0x1.0000000000001p-3, 0x1.23ebc346b8771p+0, 0.3206},
    {"erfc", -0x1.0000000000000p-3, 0x1.23ebc346b8771p+0, 0.1817},
    {"erfc", -0x1.fffffffffffffp-4, 0x1.23ebc346b8771p+0, 0.1123},
    {"erfc", 0x1.fffffffffffffp-2, 0x1.eb02147ce245dp-2, -0.4635},
    {"erfc", 0x1.0000000000000p-1, 0x1.eb02147ce245cp-2, -0.3423},
    {"erfc", 0x1.0000000000001p-1, 0x1.eb02147ce245ap-2, -0.0999},
    {"erfc", 0x1.fffffffffffffp-1, 0x1.4226162fbddd7p-3, -0.4460},
    {"erfc", 0x1.0000000000000p+0, 0x1.4226162fbddd5p-3, -0.1064},
    {"erfc", 0x1.0000000000001p+0, 0x1.4226162fbddd2p-3, -0.4273},
    {"erfc", -0x1.0000000000001p+0, 0x1.d7bb3d3a08446p+0, -0.1966},
    {"erfc", -0x1.0000000000000p+0, 0x1.d7bb3d3a08445p+0, 0.3883},
    {"erfc", -0x1.fffffffffffffp-1, 0x1.d7bb3d3a08445p+0, 0.1808},
    {"erfc", 0x1.fffffffffffffp+0, 0x1.328f5ec350e6cp-8, -0.1565},
    {"erfc", 0x1.0000000000000p+1, 0x1.328f5ec350e67p-8, -0.4473},
    {"erfc", 0x1.0000000000001p+1, 0x1.328f5ec350e5cp-8, -0.0288},
    {"erfc", 0x1.fffffffffffffp+1, 0x1.08ddd13bd35f8p-26, -0.3018},
    {"erfc", 0x1.0000000000000p+2, 0x1.08ddd13bd35e7p-26, -0.3451},
    {"erfc", 0x1.0000000000001p+2, 0x1.08ddd13bd35c5p-26, -0.4316},
    {"erfc", 0x1.fffffffffffffp+2, 0x1.c74fc41217e6ep-97, 0.1675},
    {"erfc", 0x1.0000000000000p+3, 0x1.c74fc41217dfbp-97, 0.4637},
    {"erfc", 0x1.0000000000001p+3, 0x1.c74fc41217d16p-97, 0.0562},
    {"erfc", 0x1.fffffffffffffp+3, 0x1.cabc2c3d98f47p-375, 0.2598},
    {"erfc", 0x1.0000000000000p+4, 0x1.cabc2c3d98d7cp-375, -0.3678},
    {"erfc", 0x1.0000000000001p+4, 0x1.cabc2c3d989e4p-375, 0.3771},
    {"erfc", -0x1.799999999999bp+2, 0x1.0000000000000p+1, -0.1619},
    {"erfc", -0x1.799999999999ap+2, 0x1.0000000000000p+1, -0.1619},
    {"erfc", -0x1.7999999999999p+2, 0x1.0000000000000p+1, -0.1619},
    {"erfc", 0x1.a8978d4fdf3b5p+4, 0x1.64f4ce56d264fp-1022, -0.4378},
    {"erfc", 0x1.a8978d4fdf3b6p+4, 0x1.64f4ce56d21aep-1022, -0.3459},
    {"erfc", 0x1.a8978d4fdf3b7p+4, 0x1.64f4ce56d1d0dp-1022, -0.2539},
    {"erfc", 0x1.a8b0f27bb2febp+4, 0x1.00cbd3bd2e09dp-1022, -0.4347},
    {"erfc", 0x1.a8b0f27bb2fecp+4, 0x1.00cbd3bd2dd48p-1022, -0.0627},
    {"erfc", 0x1.a8b0f27bb2fedp+4, 0x1.00cbd3bd2d9f3p-1022, 0.3094},
    {"erfc", 0x1.b333333333332p+4, 0x0.0000000000002p-1022, 0.0623},
    {"erfc", 0x1.b333333333333p+4, 0x0.0000000000002p-1022, 0.0623},
    {"erfc", 0x1.b333333333334p+4, 0x0.0000000000002p-1022, 0.0623},
    {"erfc", 0x1.b39c779a6b50ap+4, 0x0.0000000000001p-1022, -0.4913},
    {"erfc", 0x1.b39c779a6b50bp+4, 0x0.0000000000001p-1022, -0.4913},
    {"erfc", 0x1.b39c779a6b50cp+4, 0x0.0000000000001p-1022, -0.4913},
};

// One loop serves both functions, as their rows share a table. The expectation does not stop the
// loop, so a single run reports every row outside its bound.
TEST(ErfAndErfc, WithinTheirBoundsWhereTheMethodChanges) {
    for (const OneArgument& r : erf_seams) {
        // Only the exact name "erfc" selects erfc and its bound; a row with any other name is
        // evaluated as erf.
        const bool complement = std::strcmp(r.function, "erfc") == 0;
        const double got = complement ? vlx::maths::erfc(r.x) : vlx::maths::erf(r.x);
        // Both bounds exceed a half, so a neighbour of the nearest double can pass when the true
        // value lies far enough towards it: by at least 0.35 of a unit for erf and 0.25 for erfc.
        // At erf(5.9) the offset is 0.3523, so 1.0 scores 0.6477 and is accepted beside the
        // tabulated 1 - 2^-53. At erfc(0.5), offset -0.3423, the double below scores 0.6577, which
        // passes for erfc but would fail under erf's bound.
        const double bound = complement ? 0.75 : 0.65;
        // Failures print in hexadecimal so that the result can be compared digit by digit with the
        // row, which decimal output at default precision would not allow.
        EXPECT_LE(error_in_ulps(got, r.nearest, r.offset), bound)
            << r.function << "(" << std::hexfloat << r.x << ") = " << got << ", nearest " << r.nearest;
    }
}

// nearest and offset mean the same as in OneArgument; no name is needed, because only hypot reads
// these rows.
struct TwoArguments {
    double x, y, nearest, offset;
};

// Rows come in pairs: the second swaps the arguments and negates the one now first, with the same
// expected result, so hypot is held to ignoring order and sign. The extreme rows have squares
// outside the range of double although the result is inside it: 3 and 4 units of 2^-1074 must give
// exactly 5, and two arguments of about 1.11 * 2^1023 give about 1.57 * 2^1023, still finite.
// Where one argument is tiny beside the other, as 2^-60 beside 1, the true excess is about 2^-121
// and the offset rounds to 0.0000.
const TwoArguments hypot_seams[] = {
    {0x1.0000000000000p+450, 0x1.0000000000000p+449, 0x1.1e3779b97f4a8p+450, -0.2446},
    {-0x1.0000000000000p+449, 0x1.0000000000000p+450, 0x1.1e3779b97f4a8p+450, -0.2446},
    {0x1.fffffffffffffp+449, 0x1.0000000000000p+449, 0x1.1e3779b97f4a7p+450, 0.3081},
    {-0x1.0000000000000p+449, 0x1.fffffffffffffp+449, 0x1.1e3779b97f4a7p+450, 0.3081},
    {0x1.0000000000000p-450, 0x1.0000000000000p-450, 0x1.6a09e667f3bcdp-450, -0.4354},
    {-0x1.0000000000000p-450, 0x1.0000000000000p-450, 0x1.6a09e667f3bcdp-450, -0.4354},
    {0x1.fffffffffffffp-451, 0x1.0000000000000p-449, 0x1.1e3779b97f4a8p-449, -0.3564},
    {-0x1.0000000000000p-449, 0x1.fffffffffffffp-451, 0x1.1e3779b97f4a8p-449, -0.3564},
    {0x1.0000000000000p+400, 0x1.0000000000000p+340, 0x1.0000000000000p+400, 0.0000},
    {-0x1.0000000000000p+340, 0x1.0000000000000p+400, 0x1.0000000000000p+400, 0.0000},
    {0x1.0000000000000p-400, 0x1.0000000000000p-459, 0x1.0000000000000p-400, 0.0000},
    {-0x1.0000000000000p-459, 0x1.0000000000000p-400, 0x1.0000000000000p-400, 0.0000},
    {0x0.0000000000001p-1022, 0x0.0000000000001p-1022, 0x0.0000000000001p-1022, 0.4142},
    {-0x0.0000000000001p-1022, 0x0.0000000000001p-1022, 0x0.0000000000001p-1022, 0.4142},
    {0x0.0000000000003p-1022, 0x0.0000000000004p-1022, 0x0.0000000000005p-1022, 0.0000},
    {-0x0.0000000000004p-1022, 0x0.0000000000003p-1022, 0x0.0000000000005p-1022, 0.0000},
    {0x1.0000000000000p+0, 0x1.0000000000000p-60, 0x1.0000000000000p+0, 0.0000},
    {-0x1.0000000000000p-60, 0x1.0000000000000p+0, 0x1.0000000000000p+0, 0.0000},
    {0x1.0000000000000p+0, 0x1.0000000000000p-61, 0x1.0000000000000p+0, 0.0000},
    {-0x1.0000000000000p-61, 0x1.0000000000000p+0, 0x1.0000000000000p+0, 0.0000},
    {0x1.8000000000000p+0, 0x1.0000000000001p-60, 0x1.8000000000000p+0, 0.0000},
    {-0x1.0000000000001p-60, 0x1.8000000000000p+0, 0x1.8000000000000p+0, 0.0000},
    {0x1.1ccf385ebc8a0p+1023, 0x1.1ccf385ebc8a0p+1023, 0x1.92c80954c51f5p+1023, -0.3312},
    {-0x1.1ccf385ebc8a0p+1023, 0x1.1ccf385ebc8a0p+1023, 0x1.92c80954c51f5p+1023, -0.3312},
    {0x1.fffffffffffffp+1023, 0x1.0000000000000p+0, 0x1.fffffffffffffp+1023, 0.0000},
    {-0x1.0000000000000p+0, 0x1.fffffffffffffp+1023, 0x1.fffffffffffffp+1023, 0.0000},
    {0x1.0000000000000p+0, 0x1.0000000000000p+0, 0x1.6a09e667f3bcdp+0, -0.4354},
    {-0x1.0000000000000p+0, 0x1.0000000000000p+0, 0x1.6a09e667f3bcdp+0, -0.4354},
    {0x1.6a09e667f3bccp+0, 0x1.5798ee2308c3ap-27, 0x1.6a09e667f3bccp+0, 0.1592},
    {-0x1.5798ee2308c3ap-27, 0x1.6a09e667f3bccp+0, 0x1.6a09e667f3bccp+0, 0.1592},
};

// The bound leaves no room for the freedom that erf and erfc have: a result must round as the true
// value does.
TEST(Hypot, WithinHalfAnUlpWhereTheMethodChanges) {
    for (const TwoArguments& r : hypot_seams) {
        const double got = vlx::maths::hypot(r.x, r.y);
        // The offsets carry four decimals, yet their rounding decides no row, since none comes
        // near a half: the largest is 0.4354 in size. For hypot(1, 1), with offset -0.4354, the
        // tabulated double scores 0.4354, the one below 0.5646 and the one above 1.4354, so only
        // the first passes. A new row with an offset very close to a half would need more
        // decimals, because the slack is just 1e-9.
        EXPECT_LE(error_in_ulps(got, r.nearest, r.offset), 0.5 + 1e-9)
            << "hypot(" << std::hexfloat << r.x << ", " << r.y << ") = " << got << ", nearest " << r.nearest;
    }
}

}  // namespace
