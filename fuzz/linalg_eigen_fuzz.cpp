// The eigenvalue and inverse adapters and the matrix utilities, with the stand-in's real
// routines behind them, on orders, leading dimensions, options, work lengths and values
// taken from the input. Every array is exactly as large as the arguments declare it, so
// that the sanitizers see any element read or written beyond; huge and negative orders go
// with small arrays, which the routines must not touch beyond their spare outputs; each text
// is exactly as long as its length says (0 to a few characters, fuzz/host_text.h). Two
// results are checked besides: F02EBF$'s pair layout, and FZ1CLF$ against the plain loop.
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

#include "frame/getifa.h"
#include "host_text.h"
#include "linalg/eigen_adapters.h"
#include "linalg/matrix_utilities.h"
#include "module_words.h"
#include "fuzz_input.h"
#include "standin/standin_api.h"

namespace {

class Input : public fuzz::Input {
public:
    using fuzz::Input::Input;
    double value() {
        static const double special[] = {0.0,     -0.0,     1.0,    -1.0,   1e300, -1e300,
                                         4.9e-324, 1e-310,  1e-300, 1e150,
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::quiet_NaN()};
        const std::uint8_t kind = byte();
        if (kind < 32) return special[kind % std::size(special)];
        return (static_cast<int>(byte()) - 128) / 16.0 + (kind & 7) / 8.0;  // small, varied
    }
    std::vector<double> values(long long count) {
        std::vector<double> v(static_cast<std::size_t>(count < 1 ? 1 : count));
        for (double& x : v) x = value();
        return v;
    }
};

constexpr int most_order = 12;
const int orders[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, -1, INT_MIN, INT_MAX, 40000000};
const char* const jobs[] = {"N", "V", "v", "n", "X", " ", "Vectors"};
const char* const triangles[] = {"U", "L", "u", "l", "X"};

bool small(int order) { return order >= 0 && order <= most_order; }

// A leading dimension near the order, or a small one for orders that fit no array here.
int leading_dimension(Input& in, int order) {
    const int delta = static_cast<int>(in.byte() % 5) - 1;  // -1 .. 3
    return small(order) ? order + delta : 1 + (delta < 0 ? 0 : delta);
}

// Elements of an ld x order matrix as the caller must provide them.
long long elements(int ld, int order) {
    return small(order) ? static_cast<long long>(ld < 1 ? 1 : ld) * (order < 1 ? 1 : order) : 1;
}

void check_pair_layout(int n, const std::vector<double>& wi, const std::vector<double>& vr,
                       int ldvr, const std::vector<double>& vi, int ldvi) {
    for (int i = 0; i < n; ++i) {
        if (!(std::fabs(wi[i]) > vlx::linalg::complex_threshold) || i + 1 == n) continue;
        for (int j = 0; j < n; ++j) {
            if (std::bit_cast<std::uint64_t>(vr[j + (i + 1) * ldvr]) !=
                std::bit_cast<std::uint64_t>(vr[j + i * ldvr]))
                std::abort();
            if (vi[j + (i + 1) * ldvi] != -vi[j + i * ldvi] && !std::isnan(vi[j + i * ldvi]))
                std::abort();
        }
        ++i;
    }
}

void run_f02aaf(Input& in) {
    const int n = in.pick(orders), lda = leading_dimension(in, n);
    std::vector<double> a = in.values(elements(lda, n)), w(small(n) && n > 0 ? n : 1), spare(1);
    int ifail = static_cast<int>(in.byte()) - 2;
    vlx_F02AAF_(a.data(), &lda, &n, w.data(), spare.data(), &ifail);
    if (spare[0] != 1.0) std::abort();
}

void run_f02aff(Input& in) {
    const int n = in.pick(orders), lda = leading_dimension(in, n);
    std::vector<double> a = in.values(elements(lda, n)), wr(small(n) && n > 0 ? n : 1), wi(wr);
    int ispare = 0, ifail = 0;
    vlx_F02AFF_(a.data(), &lda, &n, wr.data(), wi.data(), &ispare, &ifail);
    if (ispare != 1) std::abort();
}

void run_f02ebf(Input& in) {
    const int n = in.pick(orders), lda = leading_dimension(in, n);
    const std::string_view option = in.pick(jobs);
    const fuzz::HostText job(option, fuzz::text_length(in.byte(), option.size()));
    const bool vectors = job.at(0) == 'V' || job.at(0) == 'v';
    // Without vectors, VR and VI may be single elements with leading dimension 1.
    const int ldvr = vectors ? leading_dimension(in, n) : 1, ldvi = vectors ? leading_dimension(in, n) : 1;
    const long long vr_elements = vectors ? elements(ldvr, n) : 1, vi_elements = vectors ? elements(ldvi, n) : 1;
    std::vector<double> a = in.values(elements(lda, n)), wr(small(n) && n > 0 ? n : 1), wi(wr);
    std::vector<double> vr(static_cast<std::size_t>(vr_elements)), vi(static_cast<std::size_t>(vi_elements)), work(1);
    const int lwork = static_cast<int>(in.byte()) - 1;
    int ifail = 0;
    vlx_F02EBF_(job.data(), &n, a.data(), &lda, wr.data(), wi.data(), vr.data(), &ldvr, vi.data(),
                &ldvi, work.data(), &lwork, &ifail, job.length());
    if (work[0] != 0.0) std::abort();
    if (vectors && ifail == 0) check_pair_layout(n, wi, vr, ldvr, vi, ldvi);
}

void run_f02fdf(Input& in) {
    const int itypes[] = {1, 2, 3, 0, 4, -1};
    const int itype = in.pick(itypes), n = in.pick(orders);
    // Fixed lengths: each text is taken as one character, whatever length comes behind.
    const std::size_t jobz_length = fuzz::text_length(in.byte(), 1),
                      uplo_length = fuzz::text_length(in.byte(), 1);
    const fuzz::HostText jobz(in.pick(jobs), std::max<std::size_t>(jobz_length, 1)),
        uplo(in.pick(triangles), std::max<std::size_t>(uplo_length, 1));
    const int lda = leading_dimension(in, n), ldb = leading_dimension(in, n);
    const int least = small(n) ? (3 * n - 1 > 1 ? 3 * n - 1 : 1) : 1;
    const int lworks[] = {least, least - 1, -1, 0, 1, least + 5};
    const int lwork = in.pick(lworks);
    std::vector<double> a = in.values(elements(lda, n)), b = in.values(elements(ldb, n));
    // Now and then a B that is positive definite, so that the eigenproblem itself runs.
    if (small(n) && ldb >= n && in.byte() % 2 == 0)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) b[i + j * ldb] = i == j ? n + 1.0 : 1.0 / (1 + i + j);
    std::vector<double> w(small(n) && n > 0 ? n : 1), work(lwork > 0 ? lwork : 1);
    int ifail = 0;
    vlx_F02FDF_(&itype, jobz.data(), uplo.data(), &n, a.data(), &lda, b.data(), &ldb, w.data(),
                work.data(), &lwork, &ifail, static_cast<std::int64_t>(jobz_length),
                static_cast<std::int64_t>(uplo_length));
}

void run_f01acf(Input& in) {
    const int n = in.pick(orders), lda = leading_dimension(in, n), ldb = leading_dimension(in, n);
    std::vector<double> a = in.values(elements(lda, n)), b(static_cast<std::size_t>(elements(ldb, n))),
        z(small(n) && n > 0 ? n : 1);
    if (small(n) && lda >= n && in.byte() % 2 == 0)
        for (int j = 0; j < n; ++j) a[j + j * lda] = std::fabs(a[j + j * lda]) + 4.0 * n;
    double rspare = 1.0;
    int ispare = 1, ifail = 0;
    vlx_F01ACF_(&n, &rspare, a.data(), &lda, b.data(), &ldb, z.data(), &ispare, &ifail);
    if (rspare != 0.0 || ispare != 0) std::abort();
}

int utility_size(Input& in) {
    const int sizes[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 12, 17, -1, -3};
    return in.pick(sizes);
}

void run_fz1caf(Input& in) {
    const int m = utility_size(in), n = utility_size(in);
    const long long count = m > 0 && n > 0 ? static_cast<long long>(m) * n : 0;
    std::vector<double> a = in.values(count);
    int ifail = 1;
    vlx_FZ1CAF_(a.data(), &m, &n, &ifail);
    for (long long e = 0; e < count; ++e)
        if (std::bit_cast<std::uint64_t>(a[e]) != 0) std::abort();
    if (ifail != 0) std::abort();
}

void run_fz1clf(Input& in) {
    const int m = utility_size(in), n = utility_size(in);
    const int ks[] = {0, 1, 2, 3, 5, 8, 255, 256, 257, 300, -2};
    const int k = in.pick(ks);
    const long long mk = m > 0 && k > 0 ? static_cast<long long>(m) * k : 0;
    const long long nk = n > 0 && k > 0 ? static_cast<long long>(n) * k : 0;
    const long long mn = m > 0 && n > 0 ? static_cast<long long>(m) * n : 0;
    std::vector<double> a = in.values(mk), b = in.values(nk), c = in.values(mn);
    int ifail = 1;
    vlx_FZ1CLF_(c.data(), a.data(), b.data(), &m, &n, &k, &ifail);
    if (ifail != 0) std::abort();
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            double s = 0.0;
            for (int p = 0; p < k; ++p) s = b[j + p * n] * a[i + p * m] + s;
            const double got = c[i + j * m];
            if (std::isnan(s) && std::isnan(got)) continue;
            if (std::bit_cast<std::uint64_t>(s) != std::bit_cast<std::uint64_t>(got)) std::abort();
        }
}

// The module's failure messages would pile up in the message file, and the stand-in's call
// log in memory: once the file is prepared, the error unit goes to a unit that is connected
// to nothing, and the log stops.
void quiet_module() {
    int ifail = 0, unit = 99;
    const int set = 1;
    vlx_GETIFA(&ifail);
    X04AAF(vlx::word_of(&set), vlx::word_of(&unit));
    standin_log_enable(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (quiet_module(), true);
    (void)quiet;
    Input in(data, size);
    switch (in.byte() % 7) {
        case 0: run_f02aaf(in); break;
        case 1: run_f02aff(in); break;
        case 2: run_f02ebf(in); break;
        case 3: run_f02fdf(in); break;
        case 4: run_f01acf(in); break;
        case 5: run_fz1caf(in); break;
        case 6: run_fz1clf(in); break;
    }
    return 0;
}
