# The older random-number routines: seeding, module calls, checks, reference vectors;
# the distributions of their draws; and generator 1 of the stand-in module itself.
# Every case prepares the message file (its first module call, or GETIFA first).
vlx_test_program(legacy_random_test ${CMAKE_CURRENT_LIST_DIR}/legacy_random_test.cpp)
vlx_discover_cases(legacy_random_test MESSAGE_FILE *)

vlx_test_program(random_distributions_test ${CMAKE_CURRENT_LIST_DIR}/distributions_test.cpp)
target_link_libraries(random_distributions_test PRIVATE boost_headers)
vlx_discover_cases(random_distributions_test MESSAGE_FILE *)

vlx_read_table(MRG32K3A_REFERENCE ${CMAKE_CURRENT_LIST_DIR}/mrg32k3a_reference.txt)
configure_file(${CMAKE_CURRENT_LIST_DIR}/mrg32k3a_reference.cpp.in
               ${CMAKE_CURRENT_BINARY_DIR}/mrg32k3a_reference.cpp @ONLY)
vlx_test_program(random_generator_test ${CMAKE_CURRENT_LIST_DIR}/generator_test.cpp
                 ${CMAKE_CURRENT_BINARY_DIR}/mrg32k3a_reference.cpp)
vlx_discover_cases(random_generator_test)
