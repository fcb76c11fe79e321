# The matrix product when the product's array is also one of the factors.
vlx_test_program(review_matrix_utilities_test
                 ${CMAKE_CURRENT_LIST_DIR}/review_matrix_utilities_test.cpp)
add_test(NAME review_matrix_utilities COMMAND review_matrix_utilities_test)
set_tests_properties(review_matrix_utilities PROPERTIES ENVIRONMENT "${TEST_ENVIRONMENT}")
