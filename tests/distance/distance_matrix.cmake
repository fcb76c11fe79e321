# G03EAF$ through its exported name, and the pair kernels of every instruction set.
vlx_test_program(distance_matrix_test ${CMAKE_CURRENT_LIST_DIR}/distance_matrix_test.cpp)
target_compile_definitions(distance_matrix_test PRIVATE DISTANCE_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}")
# The module's route calls GETIFA, which writes the message file.
vlx_discover_cases(distance_matrix_test MESSAGE_FILE DistanceMatrixTest.OtherMeasuresGoToTheModule)

vlx_test_program(pair_kernels_test ${CMAKE_CURRENT_LIST_DIR}/pair_kernels_test.cpp)
target_link_libraries(pair_kernels_test PRIVATE vlxnum_static)
vlx_discover_cases(pair_kernels_test)
