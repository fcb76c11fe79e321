// Distance matrices: G03EAF$ by both routes, Bray-Curtis and Canberra done in the
// library, the Euclidean distance forwarded to the module, on one small data matrix.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "demo_sections.h"

namespace {

using DistanceMatrix = void(const char*, const char*, const char*, const int*, const int*,
                            const double*, const int*, const int*, double*, double*, int*,
                            std::int64_t, std::int64_t, std::int64_t);

// Five sites, counts of four species (column by column); species 4 left out.
constexpr int sites = 5, species = 4;
const double counts[sites * species] = {
    12, 0, 7, 3, 9,   // species 1
    4, 8, 0, 6, 2,    // species 2
    0, 5, 11, 1, 0,   // species 3
    30, 1, 2, 9, 4,   // species 4
};
const int included[species] = {1, 1, 1, 0};

void show(const host::Library& library, const char* measure, const char* scaling, const char* title) {
    auto* distances = library.routine<DistanceMatrix>("G03EAF$");
    std::vector<double> s(species, 1.0), d(sites * (sites - 1) / 2, 0.0);
    int ifail = 0;
    distances("I", measure, scaling, &sites, &species, counts, &sites, included, s.data(), d.data(),
              &ifail, 1, 1, 1);
    std::printf("G03EAF$(\"I\", \"%s\", \"%s\"): %s   IFAIL = %d\n", measure, scaling, title, ifail);
    for (int i = 2, k = 0; i <= sites; ++i) {
        std::printf("  site %d:", i);
        for (int l = 1; l < i; ++l) std::printf(" %8.5f", d[k++]);
        std::printf("\n");
    }
}

const demo::AddSection section(demo::order_distance, "Distance matrices", [](const host::Library& library) {
    std::printf("Five sites, species 1-3 of 4 included; the strictly lower triangle by rows.\n");
    show(library, "B", "U", "Bray-Curtis, done here");
    show(library, "C", "R", "Canberra scaled by range, done here");
    show(library, "E", "U", "Euclidean, forwarded to the module");
});

}  // namespace
