# CDFVAL$, G08CBF$, NXSORT$ and NXXBAR$, reached by their exported names.
include(${CMAKE_CURRENT_LIST_DIR}/embedding.cmake.inc)
vlx_embed_text(distribution_function_values_text
               ${CMAKE_CURRENT_LIST_DIR}/distribution_function_values.txt
               ${CMAKE_CURRENT_BINARY_DIR}/distribution_function_values.cpp)
vlx_test_program(distribution_function_test
  ${CMAKE_CURRENT_LIST_DIR}/distribution_function_test.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/distribution_function_values.cpp)
add_test(NAME distribution_function COMMAND distribution_function_test)

vlx_embed_text(one_sample_values_text ${CMAKE_CURRENT_LIST_DIR}/one_sample_values.txt
               ${CMAKE_CURRENT_BINARY_DIR}/one_sample_values.cpp)
vlx_test_program(one_sample_test
  ${CMAKE_CURRENT_LIST_DIR}/one_sample_test.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/one_sample_values.cpp)
add_test(NAME one_sample COMMAND one_sample_test)
set_tests_properties(distribution_function one_sample PROPERTIES
                     ENVIRONMENT "${TEST_ENVIRONMENT}" RESOURCE_LOCK message_file)

# The road done here in a process of its own: it never prepares the message file.
vlx_test_program(one_sample_quiet_test ${CMAKE_CURRENT_LIST_DIR}/one_sample_quiet_test.cpp)
target_link_libraries(one_sample_quiet_test PRIVATE vlxnum_static)
add_test(NAME one_sample_quiet COMMAND one_sample_quiet_test)
set_tests_properties(one_sample_quiet PROPERTIES ENVIRONMENT "${TEST_ENVIRONMENT}")
