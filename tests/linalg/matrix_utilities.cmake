# The matrix utilities FZ1CAF$ and FZ1CLF$, through the exported names and, kernel by
# kernel, through the product inside the library.
vlx_test_program(matrix_utilities_test ${CMAKE_CURRENT_LIST_DIR}/matrix_utilities_test.cpp)
target_link_libraries(matrix_utilities_test PRIVATE vlxnum_static)
vlx_discover_cases(matrix_utilities_test)
