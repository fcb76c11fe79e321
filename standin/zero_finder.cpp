// C05AZF: a zero of a function in a bracketing interval by Brent and Dekker's method
// (inverse quadratic and linear interpolation, safeguarded by bisection), asking the
// caller for each function value by reverse communication.
//
// C05AZF(X, Y, FX, TOLX, IR, C, IND, IFAIL)
//   start:    IND = -1, FX = f(X), C(1) = f(Y), f(X) and f(Y) of opposite signs
//   returns:  IND = 2: the routine wants f at X in FX and is to be called again, every
//                      other argument unchanged
//             IND = 0: finished; X the final estimate, Y the other end of the final
//                      bracket, IFAIL its code
//   IR:       0 mixed error test, |X - Y| <= TOLX max(1, |X|); 1 absolute, TOLX;
//             2 relative, TOLX |X|
// Failure codes: 1 bad input at the start (X = Y, X or Y not finite, TOLX not positive,
// IR not 0, 1 or 2, a function value not a number); 2 f(X) and f(Y) of the same sign;
// 3 bad communication state (IND not -1 or 2, C changed between calls, X not the point
// asked for, FX not a number); 4 the bracket shrank around a sign change while |f| did not
// decrease: probably a pole; 5 the bracket cannot be narrowed further in double
// precision but the accuracy asked for is not reached. On intermediate returns IFAIL is
// left as it was.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "standin/standin.h"

namespace {

// The work array C between calls.
enum Slot {
    slot_fa = 0,  // on the first call the caller's f(Y)
    slot_fb,
    slot_fc,
    slot_a,      // the previous iterate
    slot_b,      // the best point so far
    slot_c,      // the other end of the bracket
    slot_d,      // the last step
    slot_e,      // the step before
    slot_asked,  // the point whose value is wanted
    slot_check,
    slot_start_size,  // the larger |f| of the two starting points
    slot_iterations,
    slot_checked_width,  // |c - b| when bisection was last considered due
    slot_steps_since_check,
    slot_ir,
    slot_tolx,
};

const double check_value = std::bit_cast<double>(std::uint64_t{0x5A45524F46494E44u});
constexpr int ind_wants_value = 2;
constexpr int iteration_limit = 20000;

bool same_sign(double f, double g) { return (f > 0.0) == (g > 0.0); }

class ZeroFinder {
public:
    explicit ZeroFinder(standin::Call& call)
        : call_(call),
          x_(*call.at<double>(1)),
          y_(*call.at<double>(2)),
          c_(call.at<double>(6)),
          ind_(*call.at<int>(7)) {}

    void run() {
        if (ind_ == -1) return start();
        if (ind_ != ind_wants_value)
            return failure(3, "IND = " + std::to_string(ind_) + ": IND must be -1 or 2");
        if (c_[slot_check] != check_value)
            return failure(3, "C has been changed since the last call");
        if (!(x_ == c_[slot_asked])) return failure(3, "X has been changed since the last call");
        const double fx = *call_.at<double>(3);
        if (std::isnan(fx)) return failure(3, "FX is not a number");
        c_[slot_fb] = fx;
        step();
    }

private:
    void start() {
        const double fx = *call_.at<double>(3), fy = c_[0];
        const double tolx = call_.real(4);
        const int ir = call_.integer(5);
        if (ir < 0 || ir > 2)
            return failure(1, "IR = " + std::to_string(ir) + ": IR must be 0, 1 or 2");
        if (!(tolx > 0.0)) return failure(1, "TOLX must be positive");
        if (!std::isfinite(x_) || !std::isfinite(y_)) return failure(1, "X and Y must be finite");
        if (x_ == y_) return failure(1, "X and Y must differ");
        if (std::isnan(fx) || std::isnan(fy)) return failure(1, "FX or C(1) is not a number");
        if (fx == 0.0) return done(x_, y_);
        if (fy == 0.0) return done(y_, x_);
        if (same_sign(fx, fy)) return failure(2, "f(X) and f(Y) have the same sign");
        std::fill(c_, c_ + 17, 0.0);
        c_[slot_check] = check_value;
        c_[slot_ir] = ir;
        c_[slot_tolx] = tolx;
        c_[slot_b] = x_;
        c_[slot_fb] = fx;
        c_[slot_a] = c_[slot_c] = y_;
        c_[slot_fa] = c_[slot_fc] = fy;
        c_[slot_d] = c_[slot_e] = x_ - y_;
        c_[slot_start_size] = std::max(std::fabs(fx), std::fabs(fy));
        c_[slot_checked_width] = std::fabs(x_ - y_);
        step();
    }

    // Takes the value at the newest point b into the bracket and either finishes or asks
    // for the value at the next point.
    void step() {
        double &a = c_[slot_a], &b = c_[slot_b], &c = c_[slot_c];
        double &fa = c_[slot_fa], &fb = c_[slot_fb], &fc = c_[slot_fc];
        double &d = c_[slot_d], &e = c_[slot_e];
        if (same_sign(fb, fc)) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol = 0.5 * accuracy(b);
        const double m = 0.5 * c - 0.5 * b;
        if (fb == 0.0 || std::fabs(m) <= tol) return converged();
        if (std::nextafter(b, c) == c)
            return finish(5, "the bracket cannot be narrowed further: TOLX is too small");
        if (++c_[slot_iterations] > iteration_limit)
            return finish(5, "no convergence within the iteration limit");

        bool bisect = std::fabs(e) < tol || std::fabs(fa) <= std::fabs(fb) || bisection_due();
        if (!bisect) {
            const double s = fb / fa;
            double p, q;
            if (a == c) {
                p = 2.0 * m * s;
                q = 1.0 - s;
            } else {
                const double qa = fa / fc, r = fb / fc;
                p = s * (2.0 * m * qa * (qa - r) - (b - a) * (r - 1.0));
                q = (qa - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (p > 0.0)
                q = -q;
            else
                p = -p;
            if (2.0 * p < 3.0 * m * q - std::fabs(tol * q) && p < std::fabs(0.5 * e * q)) {
                e = d;
                d = p / q;
            } else {
                bisect = true;
            }
        }
        if (bisect) d = e = m;
        a = b;
        fa = fb;
        double next = b + (std::fabs(d) > tol ? d : (m > 0.0 ? tol : -tol));
        // Strictly inside the bracket, and at least one representable step away from b.
        if (!(next != b && (next - b) * (c - next) > 0.0)) next = std::nextafter(b, c);
        b = next;
        c_[slot_asked] = next;
        *call_.at<double>(1) = next;
        *call_.at<double>(2) = c;
        *call_.at<int>(7) = ind_wants_value;
    }

    double accuracy(double point) const {
        const double tolx = c_[slot_tolx], ir = c_[slot_ir];
        if (ir == 0.0) return tolx * std::max(1.0, std::fabs(point));
        if (ir == 1.0) return tolx;
        return tolx * std::fabs(point);
    }

    // Every third step the bracket must have halved at least once, else bisect.
    bool bisection_due() {
        const double width = std::fabs(c_[slot_c] - c_[slot_b]);
        if (++c_[slot_steps_since_check] < 3) return false;
        const bool due = width > 0.5 * c_[slot_checked_width];
        c_[slot_checked_width] = width;
        c_[slot_steps_since_check] = 0;
        return due;
    }

    void converged() {
        // Narrowed onto a sign change where |f| grew rather than fell: a pole, not a zero.
        if (c_[slot_iterations] > 0 && std::fabs(c_[slot_fb]) >= c_[slot_start_size])
            return finish(4, "the final bracket probably holds a pole, not a zero");
        finish(0, "");
    }

    void finish(int code, const std::string& reason) {
        const double b = c_[slot_b], c = c_[slot_c];
        c_[slot_check] = 0.0;
        *call_.at<double>(1) = b;
        *call_.at<double>(2) = c;
        *call_.at<int>(7) = 0;
        if (code == 0)
            call_.succeed();
        else
            call_.fail(code, reason);
    }

    void done(double root, double other) {
        *call_.at<double>(1) = root;
        *call_.at<double>(2) = other;
        *call_.at<int>(7) = 0;
        call_.succeed();
    }

    void failure(int code, const std::string& reason) {
        *call_.at<int>(7) = 0;
        call_.fail(code, reason);
    }

    standin::Call& call_;
    double x_, y_;
    double* c_;
    int ind_;
};

}  // namespace

STANDIN_ROUTINE(C05AZF) { ZeroFinder(call).run(); }
