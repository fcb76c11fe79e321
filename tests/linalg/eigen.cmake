# The eigenvalue and inverse adapters F02AAF$, F02AFF$, F02EBF$, F02FDF$ and F01ACF$, with
# the stand-in's real eigenvalue and inverse routines behind them.
vlx_test_program(eigen_adapters_test ${CMAKE_CURRENT_LIST_DIR}/eigen_adapters_test.cpp)
# The cases' fixture prepares the message file.
vlx_discover_cases(eigen_adapters_test MESSAGE_FILE *)

vlx_test_program(eigen_unpack_test ${CMAKE_CURRENT_LIST_DIR}/eigen_unpack_test.cpp)
target_link_libraries(eigen_unpack_test PRIVATE vlxnum_static)
vlx_discover_cases(eigen_unpack_test)

vlx_test_program(eigen_standin_test ${CMAKE_CURRENT_LIST_DIR}/eigen_standin_test.cpp)
vlx_discover_cases(eigen_standin_test)
