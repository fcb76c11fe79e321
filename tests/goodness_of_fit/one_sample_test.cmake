# CDFVAL$, G08CBF$, NXSORT$ and NXXBAR$, reached by their exported names.
include(${CMAKE_CURRENT_LIST_DIR}/embedding.cmake.inc)
vlx_embed_text(distribution_function_values_text
               ${CMAKE_CURRENT_LIST_DIR}/distribution_function_values.txt
               ${CMAKE_CURRENT_BINARY_DIR}/distribution_function_values.cpp)
vlx_test_program(distribution_function_test
  ${CMAKE_CURRENT_LIST_DIR}/distribution_function_test.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/distribution_function_values.cpp)
# The cases' fixture prepares the message file.
vlx_discover_cases(distribution_function_test MESSAGE_FILE *)

vlx_embed_text(one_sample_values_text ${CMAKE_CURRENT_LIST_DIR}/one_sample_values.txt
               ${CMAKE_CURRENT_BINARY_DIR}/one_sample_values.cpp)
vlx_test_program(one_sample_test
  ${CMAKE_CURRENT_LIST_DIR}/one_sample_test.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/one_sample_values.cpp)
# The cases' fixture prepares the message file.
vlx_discover_cases(one_sample_test MESSAGE_FILE *)

# The road done here in a process of its own: it never prepares the message file.
vlx_test_program(one_sample_quiet_test ${CMAKE_CURRENT_LIST_DIR}/one_sample_quiet_test.cpp)
target_link_libraries(one_sample_quiet_test PRIVATE vlxnum_static)
vlx_discover_cases(one_sample_quiet_test)
