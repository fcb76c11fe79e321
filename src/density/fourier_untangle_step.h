#pragma once
// One step k = j + 1 of the untangling that follows the forward transform, and of the
// re-tangling that precedes the inverse one: points j, n/2 - j, n/2 + j and n - j with
// the rotation (c, s). Shared by the plain algorithm and the scalar tails of the
// kernels; internal linkage, so that each unit keeps a copy built for its own
// instructions (see fourier_kernels_api.h).
namespace vlx::density {
namespace {

inline void untangle_step(double* x, int j, int n, double c, double s) {
    const int h = n / 2, a = j, b = h - j, a2 = h + j, b2 = n - j;
    const double A = (x[b] + x[a]) * 0.25, B = (x[a2] - x[b2]) * 0.25;
    const double C = (x[b2] + x[a2]) * 0.25, D = (x[b] - x[a]) * 0.25;
    const double t1 = c * C - s * D, t2 = c * D + s * C;
    x[a] = A + t1;
    x[a2] = t2 + B;
    x[b] = A - t1;
    x[b2] = t2 - B;
}

inline void retangle_step(double* x, int j, int n, double c, double s) {
    const int h = n / 2, a = j, b = h - j, a2 = h + j, b2 = n - j;
    const double A = x[b] + x[a], B = x[a2] - x[b2];
    const double D = x[a] - x[b], C = x[b2] + x[a2];
    const double t1 = c * D + s * C, t2 = c * C - s * D;
    x[a] = A - t2;
    x[a2] = t1 + B;
    x[b] = t2 + A;
    x[b2] = t1 - B;
}

}  // namespace
}  // namespace vlx::density
