#include "density/fourier_reference.h"

#include <cmath>

namespace reference {
namespace {

// Depth of the loop nest; each level adds one index bit, the innermost step two
// partners, so the nest covers depth + 1 bits.
constexpr int depth = 20;

struct Nest {
    double* x;
    long step[depth + 1];  // step[0] is the base step
    long top;
    long i;

    void swap_if_below(long r) {
        if (i < r) {
            const double t = x[i - 1];
            x[i - 1] = x[r - 1];
            x[r - 1] = t;
        }
        ++i;
    }
    void run(int level, long from) {
        for (long j = from; j <= step[level]; j += step[level - 1]) {
            if (level == depth) {
                swap_if_below(j);
                swap_if_below(j + top);
            } else {
                run(level + 1, j);
            }
        }
    }
};

// The length test of the real transforms: the exponent m with n = 2^m, 3 <= m <= 21.
int exponent_of(int n) {
    int candidate = 8;
    for (int m = 3; m <= 21; ++m, candidate *= 2)
        if (n == candidate) return m;
    return 0;
}

}  // namespace

void bit_reverse(double* x, int bits) {
    Nest nest{x, {}, 0, 1};
    nest.step[0] = 1;
    for (int k = 1; k <= depth; ++k) {
        const int j = k - (depth + 1 - bits);
        nest.step[k] = j <= 0 ? 1 : 1L << j;
    }
    nest.top = bits >= 1 ? 1L << (bits - 1) : 0;
    nest.run(1, 1);
}

void complex_transform(double* xre, double* xim, int n, int direction) {
    if (direction == 0) return;
    if (direction < 0)
        for (int i = 0; i < n; ++i) xim[i] = -xim[i];
    // 1-based, as written.
    double* re = xre - 1;
    double* im = xim - 1;
    const double pi = 4.0 * std::atan(1.0);
    int k = n / 4;
    for (;;) {
        const int span = 4 * k;
        const double half = std::sin(pi / span);
        const double d = -2.0 * half * half;
        const double e = std::sin(2.0 * pi / span);
        double wc = 1.0, ws = 0.0;
        for (int j = 1; j <= k; ++j) {
            double c2 = 0, s2 = 0, c3 = 0, s3 = 0;
            if (j > 1) {
                c2 = wc * wc - ws * ws;
                s2 = 2.0 * wc * ws;
                c3 = c2 * wc - s2 * ws;
                s3 = ws * c2 + s2 * wc;
            }
            for (int i = j; i <= n; i += span) {
                const int p0 = i, p1 = i + k, p2 = i + 2 * k, p3 = i + 3 * k;
                const double a0r = re[p0] + re[p2], a0i = im[p0] + im[p2];
                const double a1r = re[p0] - re[p2], a1i = im[p0] - im[p2];
                const double a2r = re[p1] + re[p3], a2i = im[p1] + im[p3];
                const double a3r = re[p1] - re[p3], a3i = im[p1] - im[p3];
                re[p0] = a0r + a2r;
                im[p0] = a0i + a2i;
                const double r1 = a0r - a2r, q1 = a0i - a2i;  // a0 - a2
                const double r2 = a1r + a3i, q2 = a1i - a3r;  // a1 - i a3
                const double r3 = a1r - a3i, q3 = a1i + a3r;  // a1 + i a3
                if (j == 1) {
                    re[p1] = r1, im[p1] = q1;
                    re[p2] = r2, im[p2] = q2;
                    re[p3] = r3, im[p3] = q3;
                } else {
                    re[p1] = r1 * c2 + q1 * s2, im[p1] = q1 * c2 - r1 * s2;
                    re[p2] = r2 * wc + q2 * ws, im[p2] = q2 * wc - r2 * ws;
                    re[p3] = r3 * c3 + q3 * s3, im[p3] = q3 * c3 - r3 * s3;
                }
            }
            if (j < k) {
                const double c = wc + wc * d - ws * e;
                const double s = ws + wc * e + ws * d;
                const double f = 1.5 - 0.5 * (c * c + s * s);
                wc = c * f;
                ws = s * f;
            }
        }
        if (k < 2) break;
        k /= 4;
        if (k == 0) {
            for (int i = 1; i <= n; i += 2) {
                const double sr = re[i] + re[i + 1], si = im[i] + im[i + 1];
                const double dr = re[i] - re[i + 1], di = im[i] - im[i + 1];
                re[i] = sr, im[i] = si;
                re[i + 1] = dr, im[i + 1] = di;
            }
            break;
        }
    }
    if (direction < 0) {
        for (int i = 0; i < n; ++i) xim[i] = -xim[i];
    } else {
        const double scale = 1.0 / n;
        for (int i = 0; i < n; ++i) {
            xre[i] *= scale;
            xim[i] *= scale;
        }
    }
}

void real_forward(double* x0, int n) {
    const int m = exponent_of(n);
    if (m == 0) return;
    const int h = n / 2, q = n / 4;
    bit_reverse(x0, m);
    bit_reverse(x0, m - 1);
    bit_reverse(x0 + h, m - 1);
    complex_transform(x0, x0 + h, h, 1);
    bit_reverse(x0, m - 1);
    bit_reverse(x0 + h, m - 1);
    double* x = x0 - 1;
    const double first = x[1], middle = x[h + 1];
    x[1] = 0.5 * (first + middle);
    x[h + 1] = 0.5 * (first - middle);
    x[q + 1] = 0.5 * x[q + 1];
    x[q + 1 + h] = -0.5 * x[q + 1 + h];
    const double pi = 4.0 * std::atan(1.0);
    const double half = std::sin(pi / n);
    const double d = -2.0 * half * half;
    const double e = std::sin(2.0 * pi / n);
    double c = 1.0, s = 0.0;
    for (int k = 2; k <= q; ++k) {
        const double c1 = c + c * d + s * e;
        const double s1 = s + s * d - c * e;
        const double f = 1.5 - 0.5 * (c1 * c1 + s1 * s1);
        c = c1 * f;
        s = s1 * f;
        const int a = k, b = h - k + 2, a2 = h + k, b2 = h + b;
        const double A = (x[b] + x[a]) * 0.25, B = (x[a2] - x[b2]) * 0.25;
        const double C = (x[b2] + x[a2]) * 0.25, D = (x[b] - x[a]) * 0.25;
        const double t1 = c * C - s * D, t2 = c * D + s * C;
        x[a] = A + t1;
        x[a2] = t2 + B;
        x[b] = A - t1;
        x[b2] = t2 - B;
    }
}

void real_inverse(double* x0, int n) {
    const int m = exponent_of(n);
    if (m == 0) return;
    const int h = n / 2, q = n / 4;
    double* x = x0 - 1;
    const double first = x[1], middle = x[h + 1];
    x[1] = first + middle;
    x[h + 1] = first - middle;
    x[q + 1] = 2.0 * x[q + 1];
    x[q + 1 + h] = -2.0 * x[q + 1 + h];
    const double pi = 4.0 * std::atan(1.0);
    const double half = std::sin(pi / n);
    const double d = -2.0 * half * half;
    const double e = std::sin(2.0 * pi / n);
    double c = 1.0, s = 0.0;
    for (int k = 2; k <= q; ++k) {
        const double c1 = c + c * d + s * e;
        const double s1 = s + s * d - c * e;
        const double f = 1.5 - 0.5 * (c1 * c1 + s1 * s1);
        c = c1 * f;
        s = s1 * f;
        const int a = k, b = h - k + 2, a2 = h + k, b2 = h + b;
        const double A = x[b] + x[a], B = x[a2] - x[b2];
        const double D = x[a] - x[b], C = x[b2] + x[a2];
        const double t1 = c * D + s * C, t2 = c * C - s * D;
        x[a] = A - t2;
        x[a2] = t1 + B;
        x[b] = t2 + A;
        x[b2] = t1 - B;
    }
    complex_transform(x0, x0 + h, h, -1);
    bit_reverse(x0, m);
}

}  // namespace reference
