// G10BAF$ on the module's G10BBF, which wants a communication array of NGRID + 20 reals
// that outlives the call: the library keeps one, grown on demand and never shrunk.
#include <climits>
#include <cstdint>
#include <new>

#include "density/kernel_density.h"
#include "frame/getifa.h"
#include "module_words.h"

namespace {

// The persistent work array: its block and capacity in reals. Only G10BBF reads or
// writes the contents.
double* work_block = nullptr;
int work_capacity = 0;

// The third argument of G10BBF.
const int g10bbf_third_argument = 2;

// IFAIL when a larger work array cannot be had; the module is not called then.
constexpr int work_array_unavailable = -999;

}  // namespace

void vlx_G10BAF_(const int* n, const double* x, const double* width, const double* glo,
                 const double* ghi, const int* ngrid, double* dens, double* tgrid,
                 const int* reuse, double* ftran, int* ifail) {
    vlx::preset_ifail(ifail);
    const std::int64_t needed = std::int64_t{*ngrid} + 20;
    if (needed > work_capacity) {
        double* block = needed <= INT_MAX ? new (std::nothrow) double[needed] : nullptr;
        if (block == nullptr) {
            *ifail = work_array_unavailable;
            return;
        }
        delete[] work_block;  // what it held is not carried over
        work_block = block;
        work_capacity = static_cast<int>(needed);
    }
    using vlx::word_of;
    G10BBF(word_of(n), word_of(x), word_of(&g10bbf_third_argument), word_of(width), word_of(glo),
           word_of(ghi), word_of(ngrid), word_of(dens), word_of(tgrid), word_of(reuse),
           word_of(ftran), word_of(work_block), word_of(ifail));
}
