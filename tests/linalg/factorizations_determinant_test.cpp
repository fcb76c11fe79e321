// Determinants from both factorizations: as a pair (F03AFF$, F03AEF$) and as one real
// (F03AAF$, F03ABF$), against exact values.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "linalg/factorizations_support.h"

namespace {

using test::epsilon;
using test::Matrix;
using test::routines;

struct Determinants {
    double lu_mantissa = -99.0, cholesky_mantissa = -99.0;
    int lu_exponent = -99, cholesky_exponent = -99;
    double lu_det = -99.0, cholesky_det = -99.0;
    int ifail[4] = {-99, -99, -99, -99};
};

Determinants all_four(const Matrix& matrix) {
    Determinants d;
    std::vector<double> work(static_cast<size_t>(std::max(matrix.rows, 1)));
    const double tol = epsilon();
    Matrix a = matrix;
    routines().f03aff(&a.rows, &tol, a.ptr(), &a.leading, &d.lu_mantissa, &d.lu_exponent,
                      work.data(), &d.ifail[0]);
    a = matrix;
    routines().f03aaf(a.ptr(), &a.leading, &a.rows, &d.lu_det, work.data(), &d.ifail[1]);
    a = matrix;
    routines().f03aef(&a.rows, a.ptr(), &a.leading, work.data(), &d.cholesky_mantissa,
                      &d.cholesky_exponent, &d.ifail[2]);
    a = matrix;
    routines().f03abf(a.ptr(), &a.leading, &a.rows, &d.cholesky_det, work.data(), &d.ifail[3]);
    return d;
}

void expect_normalised(double mantissa, int exponent) {
    EXPECT_GE(std::fabs(mantissa), 0.0625);
    EXPECT_LT(std::fabs(mantissa), 1.0);
    EXPECT_EQ(exponent % 4, 0);
}

Matrix hilbert(int n) {
    Matrix h(n, n, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) h(i, j) = 1.0 / (i + j - 1);
    return h;
}

// det H_n = 1 / denominator, exact (published values, checked by exact rational
// elimination). The entries 1/(i+j-1) are rounded, which moves the determinant of the
// stored matrix by about cond(H_n) eps; each tolerance is a small multiple of that, in
// units of the machine precision.
TEST(Determinants, HilbertMatricesMeetTheirExactDeterminants) {
    struct Row {
        int n;
        const char* denominator;
        double tolerance;  // relative, in units of eps
    };
    const Row rows[] = {
        {2, "12", 4 * 19.3},
        {4, "6048000", 4 * 1.55e4},
        {6, "186313420339200000", 4 * 1.50e7},
        {8, "365356847125734485878112256000000", 4 * 1.53e10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("H" + std::to_string(row.n));
        const double exact = 1.0 / std::strtod(row.denominator, nullptr);
        const Determinants d = all_four(hilbert(row.n));
        for (int k = 0; k < 4; ++k) EXPECT_EQ(d.ifail[k], 0) << "routine " << k;
        expect_normalised(d.lu_mantissa, d.lu_exponent);
        expect_normalised(d.cholesky_mantissa, d.cholesky_exponent);
        const double tolerance = row.tolerance * epsilon() * exact;
        EXPECT_NEAR(std::ldexp(d.lu_mantissa, d.lu_exponent), exact, tolerance);
        EXPECT_NEAR(std::ldexp(d.cholesky_mantissa, d.cholesky_exponent), exact, tolerance);
        EXPECT_NEAR(d.lu_det, exact, tolerance);
        EXPECT_NEAR(d.cholesky_det, exact, tolerance);
    }
}

// Pivots from 1e-150 to 1e150, the small ones first: the running product of reals would
// underflow to zero long before the end, the pair does not. The determinant 1e1500 itself
// is beyond the reals, so the single real is infinite.
TEST(Determinants, WideRangeOfPivotsStaysAPair) {
    const int n = 30;
    Matrix a(n, n, n, 0.0);
    for (int i = 1; i <= n; ++i) a(i, i) = i <= 10 ? 1e-150 : 1e150;
    const Determinants d = all_four(a);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(d.ifail[k], 0) << "routine " << k;
    const double log2_exact = 1500 * std::log2(10.0);
    for (auto [mantissa, exponent] : {std::pair{d.lu_mantissa, d.lu_exponent},
                                      std::pair{d.cholesky_mantissa, d.cholesky_exponent}}) {
        expect_normalised(mantissa, exponent);
        EXPECT_NEAR(test::log2_of_pair(mantissa, exponent), log2_exact, 1e-12 * log2_exact);
    }
    EXPECT_EQ(d.lu_det, std::numeric_limits<double>::infinity());
    EXPECT_EQ(d.cholesky_det, std::numeric_limits<double>::infinity());
}

// diag(2^510, 2^510): the pair (1/16, 1024); the real 2^1020 is representable though
// 2^1024 is not, so the mantissa is scaled in one step.
TEST(Determinants, PowerOfTwoBeyondTheRangeOfTheExponentAlone) {
    const Matrix a = Matrix::from_rows({{std::ldexp(1.0, 510), 0}, {0, std::ldexp(1.0, 510)}});
    const Determinants d = all_four(a);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(d.ifail[k], 0) << "routine " << k;
    EXPECT_EQ(d.lu_mantissa, 0.0625);
    EXPECT_EQ(d.lu_exponent, 1024);
    EXPECT_EQ(d.cholesky_mantissa, 0.0625);
    EXPECT_EQ(d.cholesky_exponent, 1024);
    EXPECT_EQ(d.lu_det, std::ldexp(1.0, 1020));
    EXPECT_EQ(d.cholesky_det, std::ldexp(1.0, 1020));
}

// Pivots below the normal range: the mantissa times such a pivot would underflow (to zero,
// or to a subnormal number that has lost bits), though the pair holds the determinant
// exactly; each pivot's power of two goes to the exponent before the product. Cholesky on
// diagonal matrices, whose pivots are the elements themselves; LU on a matrix whose second
// pivot, 3 ulp(x) = 3 2^-1048 for x = (1 + 2^-51) 2^-996, is subnormal while the rows pass
// the norm floor (the row norms themselves are above 1e-300).
TEST(Determinants, PivotsBelowTheNormalRangeKeepAnExactPair) {
    struct Row {
        double d1, d2;
        double mantissa;
        int exponent;
        double det;  // exact, and representable
    };
    const Row rows[] = {
        {2.0, 0x1p-1074, 0.5, -1072, 0x1p-1073},
        {3 * 0x1p-1074, 5 * 0x1p1000, 0.234375, -68, 15 * 0x1p-74},
        {0x1p-1074, 0x1p-1074, 0.0625, -2144, 0.0},  // 2^-2148: the pair only
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("diag(" + std::to_string(std::ilogb(row.d1)) + ", " +
                     std::to_string(std::ilogb(row.d2)) + ") as powers of two");
        Matrix a = Matrix::from_rows({{row.d1, 0}, {0, row.d2}});
        std::vector<double> rdiag(2);
        double mantissa = -99.0, det = -99.0;
        int exponent = -99, ifail = -99;
        routines().f03aef(&a.rows, a.ptr(), &a.leading, rdiag.data(), &mantissa, &exponent, &ifail);
        EXPECT_EQ(ifail, 0);
        EXPECT_EQ(mantissa, row.mantissa);
        EXPECT_EQ(exponent, row.exponent);
        a = Matrix::from_rows({{row.d1, 0}, {0, row.d2}});
        routines().f03abf(a.ptr(), &a.leading, &a.rows, &det, rdiag.data(), &ifail);
        EXPECT_EQ(ifail, 0);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(det), std::bit_cast<std::uint64_t>(row.det));
    }

    const double x = (1 + 0x1p-51) * 0x1p-996, tol = 1e-20;
    Matrix a = Matrix::from_rows({{x, x}, {x, x + 3 * 0x1p-1048}});
    std::vector<double> piv(2);
    double mantissa = -99.0;
    int exponent = -99, ifail = -99;
    routines().f03aff(&a.rows, &tol, a.ptr(), &a.leading, &mantissa, &exponent, piv.data(), &ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(a(2, 2), 3 * 0x1p-1048);  // the pivot that the determinant takes
    // det = x 3 2^-1048 = 3 (1 + 2^-51) 2^-2044 = 0.1875 (1 + 2^-51) 2^-2040, exactly; the
    // mantissa times the pivot alone would have rounded to a multiple of 2^-1074.
    EXPECT_EQ(mantissa, 0.1875 * (1 + 0x1p-51));
    EXPECT_EQ(exponent, -2040);
}

// 2^e for -1074 <= e <= 1023, built from its bits.
double power_of_two(int e) {
    if (e >= -1022) return std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52);
    return std::bit_cast<double>(std::uint64_t{1} << (e + 1074));
}

// Wherever 2^IEXP is representable, the real is the product 2^IEXP DMANT bit for bit,
// down into the subnormal range where that product rounds.
TEST(Determinants, RealIsThePowerTimesTheMantissaWhereThePowerExists) {
    const double rows[][2] = {
        {1.5, 1 + 0x1p-52},
        {0x1.fffffffffffffp0, 0x1.8000000000001p0},
        {1.25, 1.75},
        {-3.0, 0.75},
    };
    for (const int power : {-530, -520, -400, 300}) {
        for (const auto& row : rows) {
            SCOPED_TRACE("2^" + std::to_string(power) + " times " + std::to_string(row[0]) +
                         ", " + std::to_string(row[1]));
            const Matrix a = Matrix::from_rows(
                {{std::ldexp(row[0], power), 0}, {0, std::ldexp(row[1], power)}});
            const Determinants d = all_four(a);
            ASSERT_EQ(d.ifail[0], 0);
            const double product = power_of_two(d.lu_exponent) * d.lu_mantissa;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(d.lu_det), std::bit_cast<std::uint64_t>(product))
                << d.lu_det << " against " << product;
            if (row[0] < 0) continue;  // not positive definite
            ASSERT_EQ(d.ifail[3], 0);
            const double cholesky_product = power_of_two(d.cholesky_exponent) * d.cholesky_mantissa;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(d.cholesky_det),
                      std::bit_cast<std::uint64_t>(cholesky_product));
        }
    }
}

}  // namespace
