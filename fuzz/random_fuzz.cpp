// The older random-number routines in any order with any arguments: seeds, parameters
// that are NaN, infinite, subnormal, huge or negative, counts and reference-vector
// lengths up to what the target allocates, and reference vectors changed between the
// set-up and the draws, two of them set up and drawn from in turn. Every call must return, and what it returns must be a value of
// the distribution asked for whenever the call succeeded.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "random/legacy_random.h"
#include "fuzz_input.h"
#include "standin/standin_api.h"

namespace {

class Bytes : public fuzz::Input {
public:
    using fuzz::Input::Input;
    template <class T>
    T raw() { return little_endian<T>(); }
    // A real that is often one of the awkward ones.
    double real() {
        static const double special[] = {0.0,
                                         -0.0,
                                         1.0,
                                         -1.0,
                                         0.5,
                                         2.0,
                                         1e-300,
                                         4.9e-324,
                                         1e300,
                                         -1e300,
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::quiet_NaN(),
                                         1e9,
                                         3.0,
                                         0.25};
        const std::uint8_t choice = byte();
        if (choice < 128) return special[choice % 16];
        return raw<double>();
    }
    int integer() {
        static const int special[] = {0,
                                      1,
                                      -1,
                                      2,
                                      3,
                                      10,
                                      100,
                                      -7,
                                      std::numeric_limits<int>::min(),
                                      std::numeric_limits<int>::max(),
                                      1000000,
                                      20,
                                      5,
                                      4,
                                      -100,
                                      64};
        const std::uint8_t choice = byte();
        if (choice < 128) return special[choice % 16];
        return raw<int>();
    }
    // A count from -2 to limit.
    int count(int limit) { return int(byte() % (limit + 3)) - 2; }
};

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    standin_log_enable(0);  // millions of module calls: keep no log of them
    Bytes in(data, size);
    // Two reference vectors that the set-ups write and the draws read, as a host keeps
    // them; each keeps its own parameters.
    constexpr int reference_room = 4096;
    std::vector<double> references[2] = {std::vector<double>(reference_room, 0.0),
                                          std::vector<double>(reference_room, 0.0)};
    int reference_length = 64;
    int seed = in.integer();
    vlx_G05CBF_(&seed);
    for (int operation = 0; operation < 48 && !in.empty(); ++operation) {
        int ifail = 77;
        const std::uint8_t which = in.byte() % 20;
        double a = in.real(), b = in.real();
        int n = in.integer();
        std::vector<double>& reference = references[in.byte() & 1];
        switch (which) {
            case 0:
                seed = in.integer();
                vlx_G05CBF_(&seed);
                break;
            case 1: {
                const double u = vlx_G05CAF_(&a);
                require(u > 0.0 && u < 1.0);  // seeded or not, the interval is open
                break;
            }
            case 2: {
                const double x = vlx_G05DAF_(&a, &b);
                // Bounds in either order; 0 where the module refuses them (NaN).
                require(x == 0.0 || (x >= std::min(a, b) && x <= std::max(a, b)));
                break;
            }
            case 3: require(!(vlx_G05DBF_(&a) < 0.0)); break;
            case 4: vlx_G05DCF_(&a, &b); break;
            case 5: vlx_G05DDF_(&a, &b); break;
            case 6: require(!(vlx_G05DEF_(&a, &b) < 0.0)); break;
            case 7: vlx_G05DFF_(&a, &b); break;
            case 8: {
                const double x = vlx_G05DHF_(&n, &ifail);
                require(ifail != 77 && (ifail != 0 || x >= 0.0));
                break;
            }
            case 9:
                vlx_G05DJF_(&n, &ifail);
                require(ifail != 77);
                break;
            case 10: {
                const double x = vlx_G05DPF_(&a, &b, &ifail);
                require(ifail != 77 && (ifail != 0 || x >= 0.0));
                break;
            }
            case 11: {
                const int k = vlx_G05DYF_(&n, &seed);
                const int low = n < seed ? n : seed, high = n < seed ? seed : n;
                require(k == 0 || (k >= low && k <= high));
                break;
            }
            case 12:
                reference_length = in.count(reference_room);
                vlx_G05ECF_(&a, reference.data(), &reference_length, &ifail);
                require(ifail != 77);
                break;
            case 13:
                n = in.count(40) * (in.byte() & 1 ? 1 : 50000);
                reference_length = in.count(reference_room);
                b = in.byte() / 255.0;
                vlx_G05EDF_(&n, &b, reference.data(), &reference_length, &ifail);
                require(ifail != 77);
                break;
            case 14: {
                int length = in.byte() & 1 ? reference_length : in.count(reference_room);
                if (length > reference_room) length = reference_room;
                vlx_G05EYF_(reference.data(), &length);
                break;
            }
            case 15:
                // The host changes its reference vector between set-up and draws.
                reference[in.byte() % 8] = in.real();
                break;
            case 16: {
                n = in.count(256);
                std::vector<int> index(std::size_t(n > 0 ? n : 1));
                for (std::size_t k = 0; k < index.size(); ++k) index[k] = int(k);
                vlx_G05EHF_(index.data(), &n, &ifail);
                require(ifail != 77);
                if (ifail == 0) {
                    std::vector<bool> seen(index.size(), false);
                    for (int value : index) {
                        require(value >= 0 && value < n && !seen[std::size_t(value)]);
                        seen[std::size_t(value)] = true;
                    }
                }
                break;
            }
            case 17: {
                n = in.count(256);
                std::vector<double> x(std::size_t(n > 0 ? n : 1), -1.0);
                vlx_G05FFF_(&a, &b, &n, x.data(), &ifail);
                require(ifail != 77);
                if (ifail == 0)
                    for (double value : x) require(!(value < 0.0));
                break;
            }
            default: break;
        }
    }
    return 0;
}
