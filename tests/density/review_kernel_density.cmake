# Review of the kernel density estimate: binning at the grid edges and the reuse values.
vlx_test_program(review_kernel_density_test ${CMAKE_CURRENT_LIST_DIR}/review_kernel_density_test.cpp)
vlx_add_cases(review_kernel_density_test ReviewKernelDensity
  BinningAtTheEdgesOfTheGrid
  EveryNonzeroValueReusesTheTransform)
