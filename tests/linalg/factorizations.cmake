# LU and Cholesky factorizations, determinants, solves and refinement, and the stand-in
# module routines they rest on. One ctest entry per program: each runs in well under a
# second, and a process start is what costs under Wine.
foreach(part lu cholesky determinant module)
  vlx_test_program(factorizations_${part}_test ${CMAKE_CURRENT_LIST_DIR}/factorizations_${part}_test.cpp)
  target_link_libraries(factorizations_${part}_test PRIVATE boost_headers)
  add_test(NAME linalg.factorizations.${part} COMMAND factorizations_${part}_test)
  set_tests_properties(linalg.factorizations.${part} PROPERTIES ENVIRONMENT "${TEST_ENVIRONMENT}")
endforeach()
