// The one-sample test done here neither calls GETIFA nor writes a message: in a process
// of its own, the message file is never prepared, whether the test succeeds or fails.
#include <gtest/gtest.h>

#include <cstdint>

#include "frame/getifa.h"
#include "goodness_of_fit/one_sample_test.h"

TEST(OneSampleQuiet, DoneHereLeavesTheMessageFileAlone) {
    const double x[] = {0.5, 1, 1, 2};
    double par[2] = {1, 1}, dstat, zstat, pval, xsort[4];
    for (int ttype : {1, 4}) {
        const int n = 4;
        int ifail = -1;
        vlx_G08CBF_(&n, x, "W", par, "S", &ttype, &dstat, &zstat, &pval, xsort, &ifail, 1, 1);
        EXPECT_EQ(ifail, ttype == 1 ? 0 : 3);
    }
    EXPECT_EQ(vlx::message_file_pending, 1);
}
