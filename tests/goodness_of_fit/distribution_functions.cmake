# The stand-in module's distribution functions, reached through the library's
# pass-through routines.
include(${CMAKE_CURRENT_LIST_DIR}/embedding.cmake.inc)

vlx_embed_text(distribution_values_text ${CMAKE_CURRENT_LIST_DIR}/distribution_values.txt
               ${CMAKE_CURRENT_BINARY_DIR}/distribution_values.cpp)
vlx_test_program(distribution_functions_test
  ${CMAKE_CURRENT_LIST_DIR}/distribution_functions_test.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/distribution_values.cpp)
# Every case calls a pass-through routine, whose first GETIFA prepares the message file.
vlx_discover_cases(distribution_functions_test MESSAGE_FILE *)
