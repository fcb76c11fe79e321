# When memory is short: the nothrow allocations of the static library fail above a limit.
vlx_test_program(review_allocation_test ${CMAKE_CURRENT_LIST_DIR}/review_allocation_test.cpp)
target_link_libraries(review_allocation_test PRIVATE vlxnum_static)
vlx_add_cases(review_allocation_test ReviewDistanceMemory RowTotalsAreTheOnlyStorageThatMustBeHad)
