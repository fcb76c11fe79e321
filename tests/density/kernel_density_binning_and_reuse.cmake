# The kernel density estimate: binning at the grid edges and the reuse values.
vlx_test_program(kernel_density_binning_and_reuse_test
                 ${CMAKE_CURRENT_LIST_DIR}/kernel_density_binning_and_reuse_test.cpp)
vlx_discover_cases(kernel_density_binning_and_reuse_test)
