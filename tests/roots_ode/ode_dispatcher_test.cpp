// D02WGB through its exported name: which integrator each method text selects, every
// argument in its place, the module's own procedures by address, the private tolerance;
// then whole integrations through both integrators of the stand-in module.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host_library.h"
#include "support/standin_log.h"

namespace {

using Word = std::intptr_t;
using Dispatcher = void(const char* method, double* x, const double* xend, const int* n, double* y,
                        Word fcn, Word pederv, const double* tol, const char* relabs, Word output,
                        double* w, const int* iw, int* ifail, std::int64_t method_length,
                        std::int64_t relabs_length);

template <class T>
std::int64_t word_of(T* pointer) {
    return static_cast<std::int64_t>(reinterpret_cast<Word>(pointer));
}

// The host's procedures: the harmonic oscillator y1' = y2, y2' = -y1, its Jacobian, and
// an output routine that asks for a point every quarter.
struct Host {
    static inline int derivative_calls = 0, jacobian_calls = 0;
    static inline std::vector<double> output_points;
    static inline std::vector<std::vector<double>> output_values;
    static inline void (*on_derivative)() = nullptr;

    static void fcn(double*, double* y, double* f) {
        ++derivative_calls;
        if (on_derivative != nullptr) on_derivative();
        f[0] = y[1];
        f[1] = -y[0];
    }
    static void pederv(double*, double*, double* pw) {
        ++jacobian_calls;
        pw[0] = 0.0;   // d f1 / d y1
        pw[1] = -1.0;  // d f2 / d y1
        pw[2] = 1.0;   // d f1 / d y2
        pw[3] = 0.0;   // d f2 / d y2
    }
    static void output(double* xsol, double* y) {
        output_points.push_back(*xsol);
        output_values.push_back({y[0], y[1]});
        *xsol += 0.25;
    }
    static void reset() {
        derivative_calls = jacobian_calls = 0;
        output_points.clear();
        output_values.clear();
        on_derivative = nullptr;
    }
};

class OdeDispatcher : public ::testing::Test {
protected:
    host::Library library{host::library_file};
    host::Library module{host::module_file};
    Dispatcher* d02wgb = library.routine<Dispatcher>("D02WGB");
    test::StandinLog log;
    void TearDown() override { log.clear_scripts(); }
};

TEST_F(OdeDispatcher, MethodTextChoosesTheCall) {
    enum Choice { cjf, ejf_finite, ejf_host };
    // A text buffer longer than the length passed: only the length counts.
    const struct {
        const char* text;
        std::int64_t length;
        Choice choice;
    } rows[] = {
        {"D02CJF", 6, cjf},
        {"D02CJF    ", 10, cjf},
        {"D02CJFXYZ", 6, cjf},
        {"d02cjf", 6, ejf_host},
        {"D02CJ", 5, ejf_host},
        {"D02CJF X", 8, ejf_host},
        {" D02CJF", 7, ejf_host},
        {"D02EJF_FINITE", 13, ejf_finite},
        {"D02EJF_FINITE   ", 16, ejf_finite},
        {"d02ejf_finite", 13, ejf_host},
        {"D02EJF_FINIT", 12, ejf_host},
        {"D02EJF", 6, ejf_host},
        {"", 0, ejf_host},
        {"D02CJF", -3, ejf_host},  // a negative length counts as an empty text
    };
    log.script("D02CJF", 0, 0);
    log.script("D02EJF", 0, 0);
    const Word d02cjw = reinterpret_cast<Word>(module.find("D02CJW"));
    const Word d02ejw = reinterpret_cast<Word>(module.find("D02EJW"));
    const Word d02ejy = reinterpret_cast<Word>(module.find("D02EJY"));
    ASSERT_NE(d02cjw, 0);

    double x = 0.0, xend = 1.0, y[2] = {}, w[100] = {}, tol = 1e-6;
    const int n = 2, iw = 100;
    const char relabs[] = "M";
    const Word fcn = 0x1111, pederv = 0x2222, output = 0x3333;  // never called: scripted
    const std::int64_t relabs_length = 7;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("\"") + row.text + "\", length " + std::to_string(row.length));
        int ifail = 5;
        log.clear();
        d02wgb(row.text, &x, &xend, &n, y, fcn, pederv, &tol, relabs, output, w, &iw, &ifail,
               row.length, relabs_length);
        // (The first GETIFA of the process also prepares the message file.)
        std::vector<test::LoggedCall> calls;
        for (const auto& call : log.calls())
            if (call.routine.rfind("D02", 0) == 0) calls.push_back(call);
        ASSERT_EQ(calls.size(), 1u);
        const auto& call = calls[0];
        EXPECT_EQ(call.ifail_on_entry, -1) << "GETIFA presets the host's IFAIL";
        EXPECT_EQ(ifail, 0) << "the integrator's code";
        const auto& w_ = call.words;
        const std::int64_t common[] = {word_of(&x), word_of(&xend), word_of(&n), word_of(y), fcn};
        ASSERT_GE(w_.size(), 5u);
        for (int place = 0; place < 5; ++place) EXPECT_EQ(w_[place], common[place]) << place + 1;
        if (row.choice == cjf) {
            ASSERT_EQ(call.routine, "D02CJF");
            ASSERT_EQ(w_.size(), 12u);
            EXPECT_NE(w_[5], word_of(&tol)) << "a private tolerance";
            const std::vector<std::int64_t> rest = {
                word_of(relabs), output, d02cjw, word_of(w), word_of(&ifail), relabs_length};
            EXPECT_EQ(std::vector<std::int64_t>(w_.begin() + 6, w_.end()), rest);
        } else {
            ASSERT_EQ(call.routine, "D02EJF");
            ASSERT_EQ(w_.size(), 14u);
            EXPECT_EQ(w_[5], row.choice == ejf_finite ? d02ejy : pederv);
            EXPECT_NE(w_[6], word_of(&tol)) << "a private tolerance";
            const std::vector<std::int64_t> rest = {word_of(relabs), output,       d02ejw,
                                                    word_of(w),      word_of(&iw), word_of(&ifail),
                                                    relabs_length};
            EXPECT_EQ(std::vector<std::int64_t>(w_.begin() + 7, w_.end()), rest);
        }
    }
    // The integrator's failure code is what the host sees.
    log.script("D02CJF", 3, 0);
    int ifail = 0;
    d02wgb("D02CJF", &x, &xend, &n, y, fcn, pederv, &tol, relabs, output, w, &iw, &ifail, 6, 1);
    EXPECT_EQ(ifail, 3);
}

// Whatever the integrator does with the tolerance that it gets, the host's keeps its value.
TEST_F(OdeDispatcher, ToleranceIsAPrivateCopy) {
    static test::StandinLog* running_log = nullptr;
    static int tolerance_place = 0;
    static double seen = 0.0;
    running_log = &log;
    for (const char* method : {"D02CJF", "D02EJF_FINITE", "OTHER"}) {
        SCOPED_TRACE(method);
        Host::reset();
        tolerance_place = std::strcmp(method, "D02CJF") == 0 ? 6 : 7;
        seen = 0.0;
        // At the first derivative the integrator is running: its tolerance word is in the
        // log; read what it holds, then overwrite it.
        Host::on_derivative = [] {
            if (Host::derivative_calls != 1) return;
            double* t = reinterpret_cast<double*>(
                static_cast<Word>(running_log->calls().back().words[tolerance_place - 1]));
            seen = *t;
            *t = 99.0;
        };
        double x = 0.0, y[2] = {0.0, 1.0}, w[200];
        const double xend = 0.5, tol = 1e-5;
        const int n = 2, iw = 200;
        int ifail = 7;
        log.clear();
        d02wgb(method, &x, &xend, &n, y, reinterpret_cast<Word>(&Host::fcn),
               reinterpret_cast<Word>(&Host::pederv), &tol, "M", 0, w, &iw, &ifail,
               std::int64_t(std::strlen(method)), 1);
        EXPECT_EQ(ifail, 0);
        EXPECT_EQ(seen, 1e-5);
        EXPECT_EQ(tol, 1e-5);
    }
}

// A whole integration by each method, with the host's output routine called at its
// points; the host's Jacobian is used only where the method text passes it on.
TEST_F(OdeDispatcher, IntegratesByEachMethod) {
    const struct {
        const char* method;
        double tol;
        bool host_jacobian;
    } rows[] = {{"D02CJF", 1e-8, false}, {"D02EJF_FINITE", 1e-7, false}, {"BDF", 1e-7, true}};
    const double pi = 3.14159265358979323846;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.method);
        Host::reset();
        double x = 0.0, y[2] = {0.0, 1.0}, w[200];
        const double xend = pi / 2;
        const int n = 2, iw = 200;
        int ifail = 7;
        d02wgb(row.method, &x, &xend, &n, y, reinterpret_cast<Word>(&Host::fcn),
               reinterpret_cast<Word>(&Host::pederv), &row.tol, "M",
               reinterpret_cast<Word>(&Host::output), w, &iw, &ifail,
               std::int64_t(std::strlen(row.method)), 1);
        EXPECT_EQ(ifail, 0);
        EXPECT_EQ(x, xend);
        EXPECT_NEAR(y[0], 1.0, 1e-5);
        EXPECT_NEAR(y[1], 0.0, 1e-5);
        EXPECT_EQ(Host::jacobian_calls > 0, row.host_jacobian);
        // Output at 0, 0.25, ..., 1.5: the first point and every one the routine asked for.
        ASSERT_EQ(Host::output_points.size(), 7u);
        for (std::size_t k = 0; k < Host::output_points.size(); ++k) {
            const double at = 0.25 * double(k);
            EXPECT_EQ(Host::output_points[k], at);
            EXPECT_NEAR(Host::output_values[k][0], std::sin(at), 1e-5);
            EXPECT_NEAR(Host::output_values[k][1], std::cos(at), 1e-5);
        }
    }
}

}  // namespace
