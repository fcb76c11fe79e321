// Inside the eigenvalue adapters: the unpacking of the packed eigenvectors, and the one
// adapter that leaves the message file alone. Each case runs in a process of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/getifa.h"
#include "linalg/eigen_adapters.h"
#include "support/standin_log.h"

namespace {

using vlx::linalg::ColumnMajor;

struct Unpacked {
    std::vector<double> vr, vi;
};

// Packed column c holds 10 c + row (rows and columns from 1), so every value tells where
// it came from; VR and VI are exactly n x n.
Unpacked unpack(const std::vector<double>& wi) {
    const int n = static_cast<int>(wi.size());
    std::vector<double> packed(n * n);
    for (int c = 0; c < n; ++c)
        for (int j = 0; j < n; ++j) packed[j + c * n] = 10.0 * (c + 1) + j + 1;
    Unpacked out{std::vector<double>(n * n, -1.0), std::vector<double>(n * n, -1.0)};
    vlx::linalg::unpack_eigenvectors(n, wi.data(), ColumnMajor<const double>(packed.data(), n),
                                     ColumnMajor<double>(out.vr.data(), n),
                                     ColumnMajor<double>(out.vi.data(), n));
    return out;
}

// Column i of VR and VI as the packed columns they should come from: a real eigenvalue takes
// one column (VI zero), the first member of a pair the next two, the second member the
// same two with VI negated.
struct Expected {
    int real_column, imaginary_column;  // packed columns from 1; 0 for a zero column
    double imaginary_sign;
};

void expect_columns(const std::vector<double>& wi, const std::vector<Expected>& expected) {
    const int n = static_cast<int>(wi.size());
    const Unpacked out = unpack(wi);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const Expected& e = expected[i];
            const double vr = 10.0 * e.real_column + j + 1;
            const double vi = e.imaginary_column == 0 ? 0.0
                                                      : e.imaginary_sign * (10.0 * e.imaginary_column + j + 1);
            EXPECT_EQ(out.vr[j + i * n], vr) << "VR(" << j + 1 << "," << i + 1 << ") WI(1) " << wi[0];
            EXPECT_EQ(out.vi[j + i * n], vi) << "VI(" << j + 1 << "," << i + 1 << ") WI(1) " << wi[0];
        }
}

TEST(Unpack, ImaginaryPartsAbove1e300MakeAPair) {
    const double above = std::nextafter(1.0e-300, 1.0);
    // A pair in places 1 and 2, a real eigenvalue in place 3.
    expect_columns({0.5, -0.5, 0.0}, {{1, 2, 1}, {1, 2, -1}, {3, 0, 1}});
    expect_columns({above, -above, 0.0}, {{1, 2, 1}, {1, 2, -1}, {3, 0, 1}});
    // The sign of the first member does not matter; the second member's is not looked at.
    expect_columns({-2.0, 7.0, 0.0}, {{1, 2, 1}, {1, 2, -1}, {3, 0, 1}});
    // Not above the threshold: two real eigenvalues, each with its own column.
    expect_columns({1.0e-300, -1.0e-300, 0.0}, {{1, 0, 1}, {2, 0, 1}, {3, 0, 1}});
    expect_columns({-1.0e-300, 0.25, -0.25}, {{1, 0, 1}, {2, 3, 1}, {2, 3, -1}});
}

TEST(Unpack, ComplexEigenvalueInTheLastPlaceStaysInside) {
    // Only a failed module leaves such imaginary parts; the last place has no second
    // column, so it is taken as real. VR, VI and the packed array are exactly n x n.
    expect_columns({0.0, 0.0, 3.0}, {{1, 0, 1}, {2, 0, 1}, {3, 0, 1}});
    expect_columns({0.0, 1.0, -1.0, 5.0}, {{1, 0, 1}, {2, 3, 1}, {2, 3, -1}, {4, 0, 1}});
    expect_columns({4.0}, {{1, 0, 1}});
}

// F02AAF$ does not call GETIFA: as the first routine of a process it prepares no message
// file, even when the module fails.
TEST(FirstCall, F02AAFPreparesNoMessageFile) {
    test::StandinLog log;
    const int n = 2, lda = 2, short_lda = 1;
    double a[4] = {2, 1, 1, 2}, w[2], spare = 0;
    int ifail = 0;
    vlx_F02AAF_(a, &lda, &n, w, &spare, &ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_DOUBLE_EQ(w[0], 1.0);
    EXPECT_DOUBLE_EQ(w[1], 3.0);
    vlx_F02AAF_(a, &short_lda, &n, w, &spare, &ifail);
    EXPECT_EQ(ifail, -5);
    EXPECT_EQ(vlx::message_file_pending, 1);
    for (const auto& call : log.calls()) EXPECT_NE(call.routine, "X04ACF");
}

}  // namespace
