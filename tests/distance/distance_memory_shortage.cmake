# When memory is short: the nothrow allocations of the static library fail above a limit.
vlx_test_program(distance_memory_shortage_test ${CMAKE_CURRENT_LIST_DIR}/distance_memory_shortage_test.cpp)
target_link_libraries(distance_memory_shortage_test PRIVATE vlxnum_static)
vlx_discover_cases(distance_memory_shortage_test)
