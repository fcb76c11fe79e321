// D02CJF and D02EJF: initial-value problems for y' = f(x, y) from X to XEND, with output
// at points that the caller's OUTPUT routine chooses and an optional stop at the first
// zero of a function G(x, y). Real so that a host can integrate through the library.
//
// D02CJF(X, XEND, N, Y, FCN, TOL, RELABS, OUTPUT, G, W, IFAIL, length of RELABS)
// D02EJF(X, XEND, N, Y, FCN, PEDERV, TOL, RELABS, OUTPUT, G, W, IW, IFAIL, length)
//   FCN(X, Y, F)      F := f(X, Y)
//   PEDERV(X, Y, PW)  PW(i, j) := d f_i / d y_j, column by column (D02EJF only)
//   OUTPUT(XSOL, Y)   called first at XSOL = X; it sets XSOL to the next point wanted,
//                     or beyond XEND for no more output
//   G(X, Y)           integration stops at its first zero, returned in X
// Every procedure is called with all its arguments by address. The module's own D02CJW
// and D02EJW as G mean no stop at a zero, D02EJY as PEDERV a Jacobian by differences; a
// null OUTPUT, G or PEDERV means the same.
//
// D02CJF steps by the explicit Dormand-Prince 5(4) pair; D02EJF, for stiff systems, by the
// linearly implicit Euler method extrapolated from one step and two half steps, with the
// Jacobian frozen over the step. Local errors are held below TOL times a scale per
// RELABS: "A" absolute (1), "R" relative (|y|), "M" or "D" mixed (max(1, |y|)).
// Failure codes: 1 bad input; 2 no progress at this TOL (the step size became too small,
// or too many steps); 3 OUTPUT set XSOL to a point not beyond the last one. W is not used.
#include <Eigen/Dense>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "maths/maths.h"
#include "standin/standin.h"

extern "C" {
double D02CJW(Word, Word);
double D02EJW(Word, Word);
void D02EJY(Word, Word, Word);
}

namespace {

using Vector = Eigen::VectorXd;
using Derivatives = void(double* x, double* y, double* f);
using Jacobian = void(double* x, double* y, double* pw);
using RootFunction = double(double* x, double* y);
using Output = void(double* xsol, double* y);

constexpr int step_limit = 200000;

template <class Procedure>
Procedure* procedure_at(Word address) {
    return reinterpret_cast<Procedure*>(address);
}

bool is_none_root_function(Word address) {
    return address == 0 || address == reinterpret_cast<Word>(&D02CJW) ||
           address == reinterpret_cast<Word>(&D02EJW);
}

struct Problem {
    int n = 0;
    Derivatives* fcn = nullptr;
    Jacobian* jacobian = nullptr;  // none: by differences
    RootFunction* g = nullptr;
    Output* output = nullptr;
    double tol = 0.0;
    char error_kind = 'M';

    // The host's routines get copies, so that nothing they do reaches the integrator's
    // own vectors.
    Vector derivatives(double x, const Vector& y) const {
        Vector copy = y, f = Vector::Zero(n);
        fcn(&x, copy.data(), f.data());
        return f;
    }
    double root_function(double x, const Vector& y) const {
        Vector copy = y;
        return g(&x, copy.data());
    }
    Eigen::MatrixXd jacobian_at(double x, const Vector& y, const Vector& f) const {
        Eigen::MatrixXd pw = Eigen::MatrixXd::Zero(n, n);
        if (jacobian != nullptr) {
            Vector copy = y;
            jacobian(&x, copy.data(), pw.data());
            return pw;
        }
        for (int j = 0; j < n; ++j) {
            Vector shifted = y;
            const double delta = std::sqrt(DBL_EPSILON) * std::max(1.0, std::fabs(y[j]));
            shifted[j] += delta;
            pw.col(j) = (derivatives(x, shifted) - f) / (shifted[j] - y[j]);
        }
        return pw;
    }
    // The error estimate as a fraction of what TOL allows: at most 1 to accept.
    double error_ratio(const Vector& error, const Vector& y0, const Vector& y1) const {
        double ratio = 0.0;
        for (int i = 0; i < n; ++i) {
            const double size = std::max(std::fabs(y0[i]), std::fabs(y1[i]));
            const double scale = error_kind == 'A'   ? 1.0
                                 : error_kind == 'R' ? std::max(size, std::sqrt(DBL_MIN))
                                                     : std::max(1.0, size);
            const double term = std::fabs(error[i]) / (tol * scale);
            if (!(term <= ratio)) ratio = term;  // a NaN stays
        }
        return ratio;
    }
};

// One step of size h from (x, y), where f = f(x, y); the new value and f there.
struct Step {
    Vector y, f;
    double error_ratio;
};

Step dormand_prince(const Problem& p, double x, double h, const Vector& y, const Vector& f) {
    static const double c[] = {0, 1.0 / 5, 3.0 / 10, 4.0 / 5, 8.0 / 9, 1, 1};
    static const double a[7][6] = {
        {},
        {1.0 / 5},
        {3.0 / 40, 9.0 / 40},
        {44.0 / 45, -56.0 / 15, 32.0 / 9},
        {19372.0 / 6561, -25360.0 / 2187, 64448.0 / 6561, -212.0 / 729},
        {9017.0 / 3168, -355.0 / 33, 46732.0 / 5247, 49.0 / 176, -5103.0 / 18656},
        {35.0 / 384, 0, 500.0 / 1113, 125.0 / 192, -2187.0 / 6784, 11.0 / 84}};
    // The fifth-order weights less the fourth-order ones.
    static const double e[] = {71.0 / 57600,      0,          -71.0 / 16695, 71.0 / 1920,
                               -17253.0 / 339200, 22.0 / 525, -1.0 / 40};
    std::vector<Vector> k(7);
    k[0] = f;
    for (int stage = 1; stage < 7; ++stage) {
        Vector at = y;
        for (int j = 0; j < stage; ++j)
            if (a[stage][j] != 0.0) at += h * a[stage][j] * k[j];
        if (stage == 6) {
            Step step{at, p.derivatives(x + h, at), 0.0};
            Vector error = Vector::Zero(p.n);
            for (int j = 0; j < 7; ++j)
                if (e[j] != 0.0) error += h * e[j] * (j == 6 ? step.f : k[j]);
            step.error_ratio = p.error_ratio(error, y, step.y);
            return step;
        }
        k[stage] = p.derivatives(x + c[stage] * h, at);
    }
    return {};
}

// Linearly implicit Euler, (I - h J) (y1 - y0) = h f(x + h, y0), over h and over two
// halves of h with the same J; extrapolated to 2 y_halves - y_whole.
Step extrapolated_implicit_euler(const Problem& p, double x, double h, const Vector& y,
                                 const Vector& f) {
    const Eigen::MatrixXd jacobian = p.jacobian_at(x, y, f);
    const Eigen::MatrixXd identity = Eigen::MatrixXd::Identity(p.n, p.n);
    const auto advance = [&](const Eigen::PartialPivLU<Eigen::MatrixXd>& lu, double from,
                             double size, const Vector& start) -> Vector {
        return start + lu.solve(size * p.derivatives(from + size, start));
    };
    const Eigen::PartialPivLU<Eigen::MatrixXd> whole(identity - h * jacobian);
    const Eigen::PartialPivLU<Eigen::MatrixXd> half(identity - 0.5 * h * jacobian);
    const Vector y_whole = advance(whole, x, h, y);
    const Vector y_middle = advance(half, x, 0.5 * h, y);
    const Vector y_halves = advance(half, x + 0.5 * h, 0.5 * h, y_middle);
    Step step{2.0 * y_halves - y_whole, Vector(), 0.0};
    step.error_ratio = p.error_ratio(y_halves - y_whole, y, step.y);
    step.f = p.derivatives(x + h, step.y);
    return step;
}

enum class Method { explicit_pair, implicit_extrapolated };

class Integrator {
public:
    Integrator(const Problem& problem, Method method, double x, const Vector& y)
        : p_(problem), method_(method), x_(x), y_(y) {}

    double x() const { return x_; }
    const Vector& y() const { return y_; }
    bool root_found() const { return root_found_; }

    // Integrates exactly to target, or to the first zero of G before it. 0, or a code.
    int advance_to(double target) {
        const double direction = target > x_ ? 1.0 : -1.0;
        if (h_ == 0.0) start(target);
        for (;;) {
            if (x_ == target) return 0;
            double h = direction * std::fabs(h_);
            const bool last = direction * (x_ + h - target) >= 0.0;
            if (last) h = target - x_;
            if (!(std::fabs(h) > 16.0 * DBL_EPSILON * std::max(std::fabs(x_), DBL_MIN)) && !last)
                return 2;
            if (++steps_ > step_limit) return 2;
            Step step = take(x_, h, y_, f_);
            if (!(step.error_ratio <= 1.0)) {
                h_ = h * shrink_factor(step.error_ratio);
                if (!(std::fabs(h_) > 16.0 * DBL_EPSILON * std::max(std::fabs(x_), DBL_MIN)))
                    return 2;
                continue;
            }
            const double x_new = last ? target : x_ + h;
            if (p_.g != nullptr && locate_root(x_new, step)) return 0;
            x_ = x_new;
            y_ = step.y;
            f_ = step.f;
            // A last step cut short to meet the target says little about the next one.
            if (!last) h_ = h * growth_factor(step.error_ratio);
        }
    }

    // Stops at once if G is zero at the starting point.
    void check_root_at_start() {
        if (p_.g == nullptr) return;
        g_ = p_.root_function(x_, y_);
        root_found_ = g_ == 0.0;
    }

private:
    double order_exponent() const { return method_ == Method::explicit_pair ? 0.2 : 0.5; }
    double shrink_factor(double ratio) const {
        if (!std::isfinite(ratio)) return 0.2;
        return std::max(0.2, 0.9 * vlx::maths::pow(ratio, -order_exponent()));
    }
    double growth_factor(double ratio) const {
        if (ratio == 0.0) return 4.0;
        return std::min(4.0, std::max(0.2, 0.9 * vlx::maths::pow(ratio, -order_exponent())));
    }

    void start(double target) {
        f_ = p_.derivatives(x_, y_);
        h_ = 0.01 * (target - x_);
    }

    Step take(double x, double h, const Vector& y, const Vector& f) const {
        if (method_ == Method::explicit_pair) return dormand_prince(p_, x, h, y, f);
        return extrapolated_implicit_euler(p_, x, h, y, f);
    }

    // After an accepted step to x_new: whether G changed sign or vanished on it. If so the
    // zero is placed on the cubic through both ends (values and slopes) by the Illinois
    // variant of regula falsi, and one step from the start of the step reaches it.
    bool locate_root(double x_new, const Step& step) {
        const double g_new = p_.root_function(x_new, step.y);
        if (g_new == 0.0) return finish_at(x_new, step.y);
        if ((g_ > 0.0) == (g_new > 0.0) || std::isnan(g_new)) {
            g_ = g_new;
            return false;
        }
        const double h = x_new - x_;
        const auto cubic = [&](double s) -> Vector {
            const double s2 = s * s, s3 = s2 * s;
            return (2 * s3 - 3 * s2 + 1) * y_ + (s3 - 2 * s2 + s) * h * f_ +
                   (-2 * s3 + 3 * s2) * step.y + (s3 - s2) * h * step.f;
        };
        double s0 = 0.0, s1 = 1.0, g0 = g_, g1 = g_new;
        int kept_side = 0;
        for (int iteration = 0; iteration < 200; ++iteration) {
            if (std::fabs(s1 - s0) * std::fabs(h) <=
                4.0 * DBL_EPSILON * std::max(1.0, std::fabs(x_new)))
                break;
            double s = s1 - g1 * (s1 - s0) / (g1 - g0);
            if (!(s > std::min(s0, s1) && s < std::max(s0, s1))) s = 0.5 * (s0 + s1);
            const double gs = p_.root_function(x_ + s * h, cubic(s));
            if (gs == 0.0) {
                s0 = s1 = s;
                break;
            }
            if ((gs > 0.0) == (g1 > 0.0)) {
                // The zero lies between s0 and s: s replaces s1; a second time running
                // halves the value kept at s0 (Illinois).
                if (kept_side == 1) g0 *= 0.5;
                kept_side = 1;
            } else {
                s0 = s1;
                g0 = g1;
                kept_side = -1;
            }
            s1 = s;
            g1 = gs;
        }
        const double root = x_ + s1 * h;
        Vector at_root = y_;
        if (root != x_) at_root = take(x_, root - x_, y_, f_).y;
        return finish_at(root, at_root);
    }

    bool finish_at(double x, const Vector& y) {
        x_ = x;
        y_ = y;
        root_found_ = true;
        return true;
    }

    const Problem& p_;
    Method method_;
    double x_;
    Vector y_, f_;
    double h_ = 0.0;
    double g_ = 0.0;
    int steps_ = 0;
    bool root_found_ = false;
};

// The whole integration once the arguments have passed their checks: output points in
// turn, then XEND, unless G vanishes first.
int integrate(const Problem& p, Method method, double& x, double xend, double* y) {
    Integrator integrator(p, method, x, Eigen::Map<Vector>(y, p.n));
    const double direction = xend > x ? 1.0 : -1.0;
    integrator.check_root_at_start();
    double xsol = x;
    if (p.output != nullptr && !integrator.root_found()) {
        Vector copy = integrator.y();
        p.output(&xsol, copy.data());
    }
    int code = 0;
    while (code == 0 && !integrator.root_found() && integrator.x() != xend) {
        double target = xend;
        bool output_due = false;
        if (p.output != nullptr) {
            if (!(direction * (xsol - integrator.x()) > 0.0)) {
                code = 3;
                break;
            }
            if (direction * (xsol - xend) <= 0.0) {
                target = xsol;
                output_due = true;
            }
        }
        code = integrator.advance_to(target);
        if (code == 0 && output_due && !integrator.root_found()) {
            Vector copy = integrator.y();
            p.output(&xsol, copy.data());
        }
    }
    x = integrator.x();
    Eigen::Map<Vector>(y, p.n) = integrator.y();
    return code;
}

const char* const failure_reasons[] = {
    "",
    "",
    ("no further progress is possible with this TOL: the step size became too small or the "
     "number of steps too large"),
    "OUTPUT set XSOL to a point not beyond the last one",
};

// The checks and the run shared by both routines; places of the arguments as given.
void run(standin::Call& call, Method method, int tol_place, int relabs_place, int output_place,
         int g_place, int length_place, Word jacobian_address, int iw_place) {
    const int n = call.integer(3);
    const double x = call.real(1), xend = call.real(2), tol = call.real(tol_place);
    const std::string relabs = call.text(relabs_place, length_place);
    const char kind =
        relabs.empty() ? ' ' : char(std::toupper(static_cast<unsigned char>(relabs[0])));
    if (n < 1) return call.fail(1, "N = " + std::to_string(n) + ": N must be at least 1");
    if (!(tol > 0.0) || !std::isfinite(tol)) return call.fail(1, "TOL must be positive");
    if (relabs.size() != 1 || (kind != 'M' && kind != 'A' && kind != 'R' && kind != 'D'))
        return call.fail(1, "RELABS = \"" + relabs + "\": must be M, A, R or D");
    if (!std::isfinite(x) || !std::isfinite(xend) || x == xend)
        return call.fail(1, "X and XEND must be finite and differ");
    if (iw_place != 0) {
        const long long needed = (12LL + n) * n + 50;
        if (call.integer(iw_place) < needed)
            return call.fail(1, "IW = " + std::to_string(call.integer(iw_place)) +
                                    ": must be at least " + std::to_string(needed));
    }
    Problem problem;
    problem.n = n;
    problem.fcn = procedure_at<Derivatives>(call.length(5));
    problem.tol = tol;
    problem.error_kind = kind;
    problem.output = procedure_at<Output>(call.length(output_place));
    const Word g = call.length(g_place);
    if (!is_none_root_function(g)) problem.g = procedure_at<RootFunction>(g);
    if (jacobian_address != 0 && jacobian_address != reinterpret_cast<Word>(&D02EJY))
        problem.jacobian = procedure_at<Jacobian>(jacobian_address);
    double x_reached = x;
    const int code = integrate(problem, method, x_reached, xend, call.at<double>(4));
    *call.at<double>(1) = x_reached;
    if (code == 0) return call.succeed();
    call.fail(code, failure_reasons[code]);
}

}  // namespace

STANDIN_ROUTINE(D02CJF) { run(call, Method::explicit_pair, 6, 7, 8, 9, 12, 0, 0); }

STANDIN_ROUTINE(D02EJF) {
    run(call, Method::implicit_extrapolated, 7, 8, 9, 10, 14, call.length(6), 12);
}

// The module's "none" procedures: a root function that never vanishes, and a Jacobian
// routine that leaves PW alone.
STANDIN_ROUTINE(D02CJW) { call.return_real(1.0); }
STANDIN_ROUTINE(D02EJW) { call.return_real(1.0); }
STANDIN_ROUTINE(D02EJY) { static_cast<void>(call); }
