// The older eigenvalue and inverse routines on the module's newer ones. The module does all
// the numerical work; these routines provide its work arrays, pass each character argument
// on with the length 1, and unpack the general eigenvectors into real and imaginary parts.
// The failure indicator is the module's, as it left it, except where a work array cannot be
// had and, for F02EBF$ and F02AFF$, where the arguments are judged here before the work
// arrays are allocated: a short LDA (with the module's code), eigenvector arrays too short
// to take the vectors, and the empty problem N = 0, a success without a module call.
#include "linalg/eigen_adapters.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

#include "frame/getifa.h"
#include "module_words.h"

namespace vlx::linalg {
namespace {

using Count = std::int64_t;

// A real work array of a module call, released when it goes out of scope. It has at
// least one element, so that a length formula giving zero or less (N = 0, N < 0) still
// leaves the first element a place; an element count beyond what can be addressed is not
// tried. An array whose contents are read back after the call starts at zero, so that
// nothing unset is read where the module left it untouched.
enum class Start { unset, zero };
class WorkArray {
public:
    explicit WorkArray(Count count, Start start = Start::unset) {
        constexpr Count most = std::numeric_limits<std::ptrdiff_t>::max() / sizeof(double);
        if (count > most) return;
        const std::size_t elements = count < 1 ? 1 : static_cast<std::size_t>(count);
        data_ = start == Start::zero ? new (std::nothrow) double[elements]()
                                     : new (std::nothrow) double[elements];
    }
    ~WorkArray() { delete[] data_; }
    WorkArray(const WorkArray&) = delete;
    WorkArray& operator=(const WorkArray&) = delete;
    bool obtained() const { return data_ != nullptr; }
    double* data() const { return data_; }

private:
    double* data_ = nullptr;
};

// A work length as the module's 32-bit argument. Lengths above the 32-bit range cannot be
// passed, and their arrays are reported as unavailable; negative ones (from N < 0) go on
// as they are, or as the most negative value, and the module judges the order.
constexpr Count most_length = std::numeric_limits<int>::max();
int length_argument(Count length) {
    return length < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                     : static_cast<int>(length);
}

// The element count of an n x n array, none for n < 0.
Count square(int n) { return n > 0 ? Count{n} * n : 0; }

const char no_vectors[] = "N";

// The option of F02EBF$'s JOB, read within the length received: an empty text (or a
// negative length) asks for no vectors, and the module is then handed this library's own
// "N" in its place, so that it never reads the host's empty text either.
struct JobOption {
    const char* text;  // what the module receives, with the length 1
    char letter;
};
JobOption job_option(const char* job, std::int64_t length) {
    if (length < 1) return {no_vectors, 'N'};
    return {job, job[0]};
}
bool wants_vectors(char letter) { return letter == 'V' || letter == 'v'; }
bool known_option(char letter) {
    return letter == 'N' || letter == 'n' || wants_vectors(letter);
}
const char lower_triangle[] = "L";
constexpr Word length_one{1};

}  // namespace

void unpack_eigenvectors(int n, VectorView<const double> wi, MatrixView<const double> packed,
                         MatrixView<double> vr, MatrixView<double> vi) {
    Index c = 0;  // packed columns taken so far
    bool pending = false;
    for (Index i = 1; i <= n; ++i) {
        if (pending) {  // the second member of a pair already written
            pending = false;
            continue;
        }
        if (std::fabs(wi(i)) > complex_threshold && i < n) {
            pending = true;
            ++c;
            for (Index j = 1; j <= n; ++j) {
                vr(j, i) = packed(j, c);
                vr(j, i + 1) = vr(j, i);
            }
            ++c;
            for (Index j = 1; j <= n; ++j) {
                vi(j, i) = packed(j, c);
                vi(j, i + 1) = -vi(j, i);
            }
        } else {
            ++c;
            for (Index j = 1; j <= n; ++j) {
                vr(j, i) = packed(j, c);
                vi(j, i) = 0.0;
            }
        }
    }
}

}  // namespace vlx::linalg

using namespace vlx::linalg;
using vlx::MatrixView;
using vlx::VectorView;
using vlx::leading_dimension_fits;
using vlx::word_of;

// Eigenvalues of a real symmetric matrix, from its lower triangle. No GETIFA: the module
// receives the host's own failure indicator.
void vlx_F02AAF_(double* a, const int* lda, const int* n, double* w, double* spare, int* ifail) {
    spare[0] = 1.0;
    const Count length = std::max(3 * Count{*n}, 64 * Count{*n}) + 1;
    if (length > most_length) {
        *ifail = work_array_unavailable;
        return;
    }
    const WorkArray work(length);
    if (!work.obtained()) {
        *ifail = work_array_unavailable;
        return;
    }
    const int lw1 = length_argument(length);
    F08FAF(word_of(no_vectors), word_of(lower_triangle), word_of(n), word_of(a), word_of(lda),
           word_of(w), word_of(work.data()), word_of(&lw1), word_of(ifail), length_one,
           length_one);
}

// Eigenvalues of a real general matrix, through F02EBF$ without vectors.
namespace {
void eigenvalues_through_f02ebf(double* a, const int* lda, const int* n, double* wr, double* wi,
                                int* ifail) {
    const Count length = 64 * Count{*n};
    if (length > most_length) {
        *ifail = work_array_unavailable;
        return;
    }
    // F02EBF$ writes the first element whatever the length; WorkArray gives it a place.
    const WorkArray work(length);
    if (!work.obtained()) {
        *ifail = work_array_unavailable;
        return;
    }
    const int lw = length_argument(length), one = 1;
    double unused_vr = 0.0, unused_vi = 0.0;  // not written: no vectors are asked for
    vlx_F02EBF_(no_vectors, n, a, lda, wr, wi, &unused_vr, &one, &unused_vi, &one, work.data(),
                &lw, ifail, 1);
}
}  // namespace

void vlx_F02AFF_(double* a, const int* lda, const int* n, double* wr, double* wi, int* ispare,
                 int* ifail) {
    vlx_GETIFA(ifail);
    ispare[0] = 1;
    if (*n >= 0 && !leading_dimension_fits(*lda, *n)) {  // before the work array, as F02EBF$
        *ifail = matrix_rows_too_few;
        return;
    }
    eigenvalues_through_f02ebf(a, lda, n, wr, wi, ifail);
}

// Eigenvalues and, for JOB "V" or "v", right eigenvectors of a real general matrix.
void vlx_F02EBF_(const char* job, const int* n, double* a, const int* lda, double* wr, double* wi,
                 double* vr, const int* ldvr, double* vi, const int* ldvi, double* work,
                 const int* /*lwork*/, int* ifail, std::int64_t job_length) {
    work[0] = 0.0;
    vlx_GETIFA(ifail);
    const int order = *n;
    const JobOption option = job_option(job, job_length);
    const bool unpack = wants_vectors(option.letter);
    // Checked here, before any array is allocated, in the order of the arguments. An option
    // the module does not know and a negative order are its to judge, and both come before
    // LDA: those calls go on to the module as they are.
    if (known_option(option.letter) && order >= 0) {
        if (!leading_dimension_fits(*lda, order)) {
            *ifail = matrix_rows_too_few;
            return;
        }
        // The unpacking writes n rows of n columns into VR and VI, which the module never sees.
        if (unpack && order > 0 && *ldvr < order) {
            *ifail = eigenvector_rows_too_few_vr;
            return;
        }
        if (unpack && order > 0 && *ldvi < order) {
            *ifail = eigenvector_rows_too_few_vi;
            return;
        }
        if (order == 0) {  // nothing to compute: the module's own quick return
            *ifail = 0;
            return;
        }
    }
    const Count length = 68 * Count{order};
    if (length > most_length) {
        *ifail = work_array_unavailable;
        return;
    }
    const WorkArray module_work(length), left_vectors(square(order)),
        packed(square(order), Start::zero);
    if (!module_work.obtained() || !left_vectors.obtained() || !packed.obtained()) {
        *ifail = work_array_unavailable;
        return;
    }
    const int lw2 = length_argument(length);
    F08NAF(word_of(no_vectors), word_of(option.text), word_of(n), word_of(a), word_of(lda), word_of(wr),
           word_of(wi), word_of(left_vectors.data()), word_of(n), word_of(packed.data()),
           word_of(n), word_of(module_work.data()), word_of(&lw2), word_of(ifail), length_one,
           length_one);
    if (unpack)  // whatever the module reported
        unpack_eigenvectors(order, VectorView<const double>(wi),
                            MatrixView<const double>(packed.data(), order),
                            MatrixView<double>(vr, *ldvr), MatrixView<double>(vi, *ldvi));
}

// The generalized symmetric-definite eigenproblem: the module routine's own twelve arguments.
void vlx_F02FDF_(const int* itype, const char* jobz, const char* uplo, const int* n, double* a,
                 const int* lda, double* b, const int* ldb, double* w, double* work,
                 const int* lwork, int* ifail, std::int64_t /*jobz_length*/,
                 std::int64_t /*uplo_length*/) {
    vlx_GETIFA(ifail);
    F08SAF(word_of(itype), word_of(jobz), word_of(uplo), word_of(n), word_of(a), word_of(lda),
           word_of(b), word_of(ldb), word_of(w), word_of(work), word_of(lwork), word_of(ifail),
           length_one, length_one);
}

// Inverse of a real symmetric positive-definite matrix; the order moves from first place
// to third.
void vlx_F01ACF_(const int* n, double* rspare, double* a, const int* lda, double* b, const int* ldb,
                 double* z, int* ispare, int* ifail) {
    vlx_GETIFA(ifail);
    F01ABF(word_of(a), word_of(lda), word_of(n), word_of(b), word_of(ldb), word_of(z),
           word_of(ifail));
    *ispare = 0;
    *rspare = 0.0;
}
