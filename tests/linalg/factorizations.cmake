# LU and Cholesky factorizations, determinants, solves and refinement, and the stand-in
# module routines they rest on. None goes through GETIFA.
foreach(part lu cholesky determinant module)
  vlx_test_program(factorizations_${part}_test ${CMAKE_CURRENT_LIST_DIR}/factorizations_${part}_test.cpp)
  target_link_libraries(factorizations_${part}_test PRIVATE boost_headers)
  vlx_discover_cases(factorizations_${part}_test)
endforeach()
