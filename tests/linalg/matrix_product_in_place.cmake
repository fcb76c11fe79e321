# The matrix product when the product's array is also one of the factors.
vlx_test_program(matrix_product_in_place_test
                 ${CMAKE_CURRENT_LIST_DIR}/matrix_product_in_place_test.cpp)
vlx_discover_cases(matrix_product_in_place_test)
