// Fuzzing the density routines: the real and complex transforms and the bit reversal
// with any claimed length, and the kernel density entry points with any grid, range,
// window, reuse flag and data (NaN, infinities, subnormals, huge values).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "density/kernel_density.h"
#include "density/real_fourier.h"
#include "fuzz_input.h"

namespace {

class Bytes : public fuzz::Input {
public:
    using fuzz::Input::Input;
    std::uint32_t word() { return big_endian<std::uint32_t>(); }
    // A real: mostly ordinary values, sometimes any bit pattern at all.
    double real() {
        const std::uint8_t kind = byte();
        if (kind < 200) return (static_cast<int>(word() % 20001) - 10000) / 1000.0;
        return big_endian<double>();
    }
    // A length: a power of two, a near miss or anything, never above cap.
    int length(int cap) {
        const std::uint8_t kind = byte();
        const int power = 1 << (byte() % 15);
        int n = kind % 4 == 0 ? power : kind % 4 == 1 ? power + (byte() % 3) - 1
                                                          : static_cast<int>(word() % (cap + 1));
        return n > cap ? cap : n;
    }
};

constexpr int max_transform = 1 << 14;
constexpr int max_grid = 1 << 12;
constexpr int max_sample = 256;

void density_call(Bytes& in, int routine) {
    const int n = static_cast<int>(in.byte() % (max_sample + 1)) - (in.byte() % 8 == 0 ? 3 : 0);
    std::vector<double> x(max_sample);
    for (int k = 0; k < (n > 0 ? n : 0); ++k) x[k] = in.real();
    const double width = in.real(), glo = in.real(), ghi = in.real();
    const int ngrid = in.byte() % 16 == 0 ? static_cast<int>(in.word()) : in.length(max_grid);
    const bool fits = ngrid >= 0 && ngrid <= max_grid;
    // A grid beyond the cap is only ever refused by the checks; give it room for none.
    const std::size_t room = fits && ngrid > 0 ? ngrid : 1;
    std::vector<double> ftran(room, 0.5), dens(room), tgrid(room);
    for (double& v : ftran) v = in.real();
    const int reuse = in.byte() % 3;
    int status = 0;
    if (!fits && ngrid > 0 && routine != 4) return;  // the arrays could not hold it
    if (routine == 4) {
        if (ngrid > max_grid) return;
        vlx_APS176(x.data(), &n, &glo, &ghi, &width, ftran.data(), dens.data(), &ngrid, &reuse, &status);
    } else if (routine == 5) {
        vlx_G10BAF__OLD(&n, x.data(), &width, &glo, &ghi, &ngrid, dens.data(), tgrid.data(), &reuse,
                        ftran.data(), &status);
    } else {
        if (n > 64 || ngrid > 1024) return;  // the stand-in's direct sums are slow
        vlx_G10BAF_(&n, x.data(), &width, &glo, &ghi, &ngrid, dens.data(), tgrid.data(), &reuse,
                    ftran.data(), &status);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    const int routine = in.byte() % 7;
    if (routine >= 4) {
        density_call(in, routine);
        return 0;
    }
    const int n = in.length(max_transform);
    std::vector<double> x(n > 0 ? 2 * n : 1);
    for (std::size_t k = 0; k < x.size() && k < 64; ++k) x[k] = in.real();
    for (std::size_t k = 64; k < x.size(); ++k) x[k] = x[k % 64] * 0.5;
    switch (routine) {
        case 0: vlx_APS97(x.data(), &n); break;
        case 1: vlx_APS97_1(x.data(), &n); break;
        case 2: {
            const int direction = static_cast<int>(in.byte()) - 128;
            vlx_APS97_2(x.data(), x.data() + (n > 0 ? n : 0), &n, &direction);
            break;
        }
        default: {
            const int bits = static_cast<int>(in.byte() % 32) - 4;
            vlx_APS97_3(x.data(), &n, &bits);
            break;
        }
    }
    return 0;
}
