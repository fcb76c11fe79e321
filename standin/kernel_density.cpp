// G10BBF, the Gaussian kernel density estimate on a grid of cell centres, real in the
// stand-in so that the library's G10BAF$ can be held against its own G10BAF$_OLD. It is
// worked out here by a road of its own: linear binning, a direct discrete Fourier
// transform into FTRAN, and the estimate as a direct sum of the binned weights times
// the periodic Gaussian kernel (no binning correction, so the two agree to within the
// binning error).
//
// G10BBF(N, X, KERNEL, WIDTH, GLO, GHI, NGRID, DENS, TGRID, REUSE, FTRAN, COMM, IFAIL)
//   KERNEL must be 2 (Gaussian). COMM holds NGRID + 20 reals: the binned weights, then
//   a record of the call; every one of them is written.
//   IFAIL: 1 an argument out of range, 4 the grid not three window widths beyond the
//   data on each side.
#include <algorithm>
#include <cmath>
#include <vector>

#include "maths/maths.h"
#include "standin/standin.h"

namespace {

constexpr double two_pi = 6.283185307179586476925287;

// cos and sin of 2 pi r / n for r = 0 .. n-1, each angle reduced exactly first.
struct Circle {
    std::vector<double> c, s;
    explicit Circle(int n) : c(n), s(n) {
        for (int r = 0; r < n; ++r) {
            const double angle = two_pi * r / n;
            c[r] = vlx::maths::cos(angle);
            s[r] = vlx::maths::sin(angle);
        }
    }
};

// Packed half-spectrum of v: F(k) = (1/n) sum v(j) exp(-2 pi i jk/n).
void spectrum_of(const double* v, int n, const Circle& circle, double* f) {
    const int h = n / 2;
    for (int k = 0; k <= h; ++k) {
        double re = 0, im = 0;
        for (int j = 0; j < n; ++j) {
            const int r = static_cast<int>((static_cast<long long>(j) * k) % n);
            re += v[j] * circle.c[r];
            im -= v[j] * circle.s[r];
        }
        if (k == 0 || k == h) {
            f[k] = re / n;
        } else {
            f[k] = re / n;
            f[h + k] = im / n;
        }
    }
}

// The sequence back from its packed half-spectrum.
void sequence_of(const double* f, int n, const Circle& circle, double* v) {
    const int h = n / 2;
    for (int j = 0; j < n; ++j) {
        double sum = f[0] + ((j % 2 == 0) ? f[h] : -f[h]);
        for (int k = 1; k < h; ++k) {
            const int r = static_cast<int>((static_cast<long long>(j) * k) % n);
            sum += 2 * (f[k] * circle.c[r] - f[h + k] * circle.s[r]);
        }
        v[j] = sum;
    }
}

}  // namespace

STANDIN_ROUTINE(G10BBF) {
    const int n = call.integer(1);
    const double* x = call.at<double>(2);
    const int kernel = call.integer(3);
    const double width = call.real(4), glo = call.real(5), ghi = call.real(6);
    const int ngrid = call.integer(7);
    double* dens = call.at<double>(8);
    double* tgrid = call.at<double>(9);
    const bool reuse = call.integer(10) != 0;
    double* ftran = call.at<double>(11);
    double* comm = call.at<double>(12);

    if (n < 1) return call.fail(1, "N is below 1");
    if (kernel != 2) return call.fail(1, "the kernel code is not 2");
    if (!(width > 0)) return call.fail(1, "WIDTH is not positive");
    if (!(ghi > glo)) return call.fail(1, "GHI is not above GLO");
    if (ngrid < 2 || ngrid % 2 != 0) return call.fail(1, "NGRID is not even and at least 2");
    const auto [lowest, highest] = std::minmax_element(x, x + n);
    if (!(glo <= *lowest - 3 * width && *highest + 3 * width <= ghi))
        return call.fail(4, "the grid does not reach three window widths beyond the data");

    const double delta = (ghi - glo) / ngrid;
    const Circle circle(ngrid);
    double* cells = comm;
    if (reuse) {
        sequence_of(ftran, ngrid, circle, cells);
    } else {
        // Each observation's weight to the two cell centres around it; past the last
        // centre the neighbour is the first one again.
        std::fill(cells, cells + ngrid, 0.0);
        const double weight = 1.0 / (n * delta);
        for (int i = 0; i < n; ++i) {
            const double position = (x[i] - glo) / delta - 0.5;  // in cells from the first centre
            const double below = std::floor(position);
            if (!(below >= 0 && below < ngrid)) continue;
            const int cell = static_cast<int>(below);
            const double part = position - below;
            cells[cell] += (1 - part) * weight;
            cells[(cell + 1) % ngrid] += part * weight;
        }
        spectrum_of(cells, ngrid, circle, ftran);
    }

    // The Gaussian of the window width wrapped around the grid's period, at every
    // distance of whole cells.
    const double period = ghi - glo;
    const int images = static_cast<int>(std::ceil(40 * width / period)) + 1;
    std::vector<double> wrapped(ngrid, 0.0);
    const double norm = 1.0 / (width * std::sqrt(two_pi));
    for (int d = 0; d < ngrid; ++d)
        for (int image = -images; image <= images; ++image) {
            const double u = (d * delta + image * period) / width;
            wrapped[d] += norm * vlx::maths::exp(-0.5 * u * u);
        }
    std::vector<int> reach;  // distances whose kernel value counts
    for (int d = 0; d < ngrid; ++d)
        if (wrapped[d] > 0) reach.push_back(d);
    for (int i = 0; i < ngrid; ++i) {
        double sum = 0;
        for (const int d : reach) sum += cells[(i - d + ngrid) % ngrid] * wrapped[d];
        dens[i] = delta * sum;
        tgrid[i] = glo + (i + 0.5) * delta;
    }

    double* record = comm + ngrid;
    std::fill(record, record + 20, 0.0);
    record[0] = ngrid, record[1] = n, record[2] = glo, record[3] = ghi, record[4] = width;
    record[5] = reuse ? 1 : 0;
    call.succeed();
}
