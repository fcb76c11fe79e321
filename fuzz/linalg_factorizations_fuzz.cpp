// Fuzz target of the factorizations, determinants, solves and refinement: the bytes choose a
// routine (or a factorization followed by a solve with what it left), the order, the number
// of right-hand sides, leading dimensions around the order (below it, zero and negative
// too), the tolerance and every array element, from a palette of awkward reals (zeros,
// subnormals, huge values, infinities, NaNs) or raw bits. Every array is allocated to
// exactly the size that its declared dimensions give, so that any access beyond them is
// caught. The orders stay small, which keeps one input fast.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "../standin/standin_api.h"
#include "fuzz_input.h"
#include "linalg/factorizations.h"

namespace {

class Bytes : public fuzz::Input {
public:
    using fuzz::Input::Input;
    double real() {
        static const double palette[] = {
            0.0, -0.0, 1.0, -1.0, 0.5, 2.0, 3.0, -7.0, 1e-300, 1e-301, 1e-310, 5e-324, 1e-150,
            1e150, 1e200, 1e300, std::numeric_limits<double>::max(),
            -std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
            0x1p510, 0x1p-530, 1.0 + 0x1p-52};
        constexpr int count = sizeof palette / sizeof palette[0];
        const std::uint8_t pick = byte();
        if (pick < 4 * count) return palette[pick % count];
        return big_endian<double>();
    }
    std::vector<double> reals(int count) {
        std::vector<double> values(static_cast<std::size_t>(count > 0 ? count : 0));
        for (double& v : values) v = real();
        return values;
    }
};

int cells(int leading, int columns) { return leading > 0 && columns > 0 ? leading * columns : 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (standin_log_enable(0), true);  // no call log to grow
    (void)quiet;
    Bytes in(data, size);
    const int choice = in.byte() % 8;
    const int n = in.between(-2, 9), order = n > 0 ? n : 0;
    const int lda = n + in.between(-3, 2), nrhs = in.between(-1, 3);
    const int ldb = n + in.between(-2, 1), ldx = n + in.between(-2, 1), ldr = n + in.between(-2, 1);
    const double tol = in.real();
    std::vector<double> a = in.reals(cells(lda, order)), vector = in.reals(order);
    std::vector<double> b = in.reals(cells(ldb, nrhs)), x = in.reals(cells(ldx, nrhs)),
                        r = in.reals(cells(ldr, nrhs));
    double dmant = 0, det = 0;
    int iexp = 0, ifail = 0, iter = 0;
    switch (choice) {
        case 0:  // factorize, then solve with whatever the factorization left
            vlx_F03AFF_(&n, &tol, a.data(), &lda, &dmant, &iexp, vector.data(), &ifail);
            vlx_F04AJF_(&n, &nrhs, a.data(), &lda, vector.data(), b.data(), &ldb);
            break;
        case 1:
            vlx_F03AAF_(a.data(), &lda, &n, &det, vector.data(), &ifail);
            vlx_F04AJF(&n, &nrhs, a.data(), &lda, vector.data(), b.data(), &ldb);
            break;
        case 2:  // a pivot record that no factorization made
            vlx_F04AJF_(&n, &nrhs, a.data(), &lda, vector.data(), b.data(), &ldb);
            break;
        case 3:
            vlx_F03AEF_(&n, a.data(), &lda, vector.data(), &dmant, &iexp, &ifail);
            if (in.byte() % 2)
                vlx_F04AGF_(&n, &nrhs, a.data(), &lda, vector.data(), b.data(), &ldb, b.data(), &ldb);
            else
                vlx_F04AGF_(&n, &nrhs, a.data(), &lda, vector.data(), b.data(), &ldb, x.data(), &ldx);
            break;
        case 4:
            vlx_F03ABF_(a.data(), &lda, &n, &det, vector.data(), &ifail);
            break;
        case 5:  // factors that no factorization made
            vlx_F04AGF_(&n, &nrhs, a.data(), &lda, vector.data(), b.data(), &ldb, x.data(), &ldx);
            break;
        case 6:
            vlx_F03AEF_(&n, a.data(), &lda, vector.data(), &dmant, &iexp, &ifail);
            vlx_F04AFF_(&n, &nrhs, a.data(), &lda, vector.data(), b.data(), &ldb, &tol, x.data(),
                        &ldx, r.data(), &ldr, &iter, &ifail);
            break;
        default:
            vlx_F04AFF_(&n, &nrhs, a.data(), &lda, vector.data(), b.data(), &ldb, &tol, x.data(),
                        &ldx, r.data(), &ldr, &iter, &ifail);
            break;
    }
    return 0;
}
