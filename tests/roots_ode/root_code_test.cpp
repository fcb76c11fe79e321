// The codes that C05ADF$ reports for each final code of the zero finder, including the
// ones that it passes on unchanged (the stand-in's zero finder gives none of those).
#include <gtest/gtest.h>

#include "roots_ode/root_finder.h"

TEST(RootFinderCode, MappedOrPassedOn) {
    const struct {
        int zero_finder, reported;
    } rows[] = {{0, 0}, {1, 4}, {2, 4}, {3, 4}, {4, 3}, {5, 2}, {6, 6}, {-1, -1}, {99, 99}};
    for (const auto& row : rows)
        EXPECT_EQ(vlx::roots_ode::root_finder_code(row.zero_finder), row.reported)
            << "zero finder code " << row.zero_finder;
}
