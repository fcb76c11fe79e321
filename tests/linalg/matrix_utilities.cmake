# The matrix utilities FZ1CAF$ and FZ1CLF$, through the exported names and, kernel by
# kernel, through the product inside the library.
vlx_test_program(matrix_utilities_test ${CMAKE_CURRENT_LIST_DIR}/matrix_utilities_test.cpp)
target_link_libraries(matrix_utilities_test PRIVATE vlxnum_static)
add_test(NAME matrix_utilities COMMAND matrix_utilities_test)
set_tests_properties(matrix_utilities PROPERTIES ENVIRONMENT "${TEST_ENVIRONMENT}")
