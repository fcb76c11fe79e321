// Kernel density estimate by binning and the real Fourier transform, and the older
// entry point with its reuse flag.
#include "density/kernel_density.h"

#include <algorithm>
#include <cmath>

#include "density/fourier.h"
#include "maths/maths.h"

namespace vlx::density {
namespace {

// Observations per batch of the binning: the cells and shares of a batch are formed
// independently (vector instructions), then added in the order of the observations.
constexpr int bin_batch = 256;

// 1 after a call of G10BAF$_OLD in which the estimator succeeded, 0 after one in which
// it failed; 0 at load.
int reuse_flag = 0;

}  // namespace

void bin_linear(const double* x, int n, double glo, double delta, double a, int ngrid,
                double* cells) {
    const double w0 = glo - 0.5 * delta;
    const double above = ngrid + 1.0;  // u from here on has cell number above ngrid
    int cell[bin_batch];
    double share[bin_batch];
    for (int start = 0; start < n; start += bin_batch) {
        const int count = std::min(bin_batch, n - start);
        const double* batch = x + start;
        for (int k = 0; k < count; ++k) {
            const double u = (batch[k] - w0) / delta;
            const bool inside = u >= 1.0 && u < above;  // false for NaN too
            const double kept = inside ? u : 1.0;       // keeps the conversion defined
            const int j = static_cast<int>(kept);
            cell[k] = inside ? j : 0;
            share[k] = (kept - j) * a;
        }
        for (int k = 0; k < count; ++k) {
            const int j = cell[k];
            if (j == 0) continue;
            cells[j - 1] += a - share[k];
            cells[j == ngrid ? 0 : j] += share[k];
        }
    }
}

bool grid_cells_usable(int n, double glo, double ghi, int ngrid) {
    const double delta = (ghi - glo) / ngrid;
    if (!std::isnormal(delta)) return false;
    return n <= 0 || std::isnormal(1.0 / (static_cast<double>(n) * delta));
}

int kernel_density(const double* x, int n, double glo, double ghi, double width, double* ftran,
                   double* dens, int ngrid, bool reuse) {
    if (!(width > 0)) return density_bad_width;
    if (!(ghi > glo)) return density_bad_range;
    const int m = real_length_exponent(ngrid);
    if (m == 0) return density_bad_grid;
    if (!grid_cells_usable(n, glo, ghi, ngrid)) return density_bad_range;

    const double delta = (ghi - glo) / ngrid;
    const double a = 1.0 / (static_cast<double>(n) * delta);
    const int k = ngrid / 2;
    const double hw = width / delta;
    const double t = vlx::maths::atan(1.0) * hw / ngrid;
    const double f1 = 32.0 * (t * t);

    if (!reuse) {
        std::fill(ftran, ftran + ngrid, 0.0);
        bin_linear(x, n, glo, delta, a, ngrid, ftran);
        real_forward(ftran, m);
    }

    // Frequencies with f1 j^2 above 30 count as zero. Any cut-off at or beyond k acts
    // alike, so the root is held to k (it may be infinite for a vanishing f1).
    const double root = std::sqrt(30.0 / f1);
    const int jhi = root < k ? static_cast<int>(root) : k;
    const int j2 = std::min(k - 1, jhi);

    // The binning correction 1 - e / (6 hw^2) is 1 - (pi j / ngrid)^2 / 3, free of the
    // window: formed so, it cannot become 0/0 when f1 and hw^2 underflow for a window
    // far narrower than a cell. It stays above 1 - pi^2/12 for j below K.
    const double pi_over_grid = 4.0 * vlx::maths::atan(1.0) / ngrid;
    const double correction_step = pi_over_grid * pi_over_grid / 3.0;
    dens[0] = ftran[0];
    double jr = 0.0;
    for (int j = 1; j <= j2; ++j) {
        jr += 1.0;
        const double e = jr * jr * f1;
        const double bc = 1.0 - jr * jr * correction_step;  // binning correction
        const double g = vlx::maths::exp(-e) / bc;
        dens[j] = g * ftran[j];
        dens[j + k] = g * ftran[j + k];
    }
    const int rest = jhi + 1 - k;
    if (rest < 0) {
        for (int j = jhi + 2; j <= k; ++j) {
            dens[j - 1] = 0.0;
            dens[j - 1 + k] = 0.0;
        }
        dens[k] = 0.0;
    } else if (rest == 0) {
        dens[k] = 0.0;
    } else {
        const double kr = k;
        dens[k] = vlx::maths::exp(-f1 * (kr * kr)) * ftran[k];
    }

    real_inverse(dens, m);
    for (int j = 0; j < ngrid; ++j)
        if (dens[j] < 0.0) dens[j] = 0.0;
    return density_ok;
}

}  // namespace vlx::density

void vlx_APS176(const double* x, const int* n, const double* glo, const double* ghi,
                const double* width, double* ftran, double* dens, const int* ngrid,
                const int* ireuse, int* kfault) {
    *kfault = vlx::density::kernel_density(x, *n, *glo, *ghi, *width, ftran, dens, *ngrid,
                                           *ireuse != 0);
}

void vlx_G10BAF__OLD(const int* n, const double* x, const double* width, const double* glo,
                     const double* ghi, const int* ngrid, double* dens, double* tgrid,
                     const int* reuse, double* ftran, int* ifail) {
    using vlx::density::reuse_flag;
    *ifail = 1;
    if (*n <= 0 || *ngrid < 2 || *glo >= *ghi || !(*width > 0)) return;
    if (!vlx::density::grid_cells_usable(*n, *glo, *ghi, *ngrid)) return;
    *ifail = 2;
    if (*reuse != 0 && reuse_flag == 0) return;
    *ifail = 4;
    // An observation that is not a number lies nowhere on the grid, wherever it stands.
    double lowest = x[0], highest = x[0];
    bool any_nan = x[0] != x[0];
    for (int i = 1; i < *n; ++i) {
        any_nan |= x[i] != x[i];
        if (x[i] < lowest)
            lowest = x[i];
        else if (x[i] > highest)
            highest = x[i];
    }
    if (any_nan) return;
    const double reach = 3.0 * *width;
    if (!(*glo <= lowest - reach && highest + reach <= *ghi)) return;

    const int fault = vlx::density::kernel_density(x, *n, *glo, *ghi, *width, ftran, dens, *ngrid,
                                                   *reuse != 0);
    if (fault != 0) {
        *ifail = fault + 10;
        reuse_flag = 0;
        return;
    }
    *ifail = 0;
    reuse_flag = 1;
    const double delta = (*ghi - *glo) / *ngrid;
    for (int j = 1; j <= *ngrid; ++j) tgrid[j - 1] = (j - 0.5) * delta + *glo;
}
