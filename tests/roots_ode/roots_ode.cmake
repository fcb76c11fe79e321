# The root finder on the reverse-communication zero finder, the zero finder itself, and
# the ODE dispatcher with the integrators behind it.
vlx_test_program(root_finder_test ${CMAKE_CURRENT_LIST_DIR}/root_finder_test.cpp)
vlx_discover_cases(root_finder_test)

vlx_test_program(zero_finder_test ${CMAKE_CURRENT_LIST_DIR}/zero_finder_test.cpp)
vlx_discover_cases(zero_finder_test)

vlx_test_program(root_code_test ${CMAKE_CURRENT_LIST_DIR}/root_code_test.cpp)
target_link_libraries(root_code_test PRIVATE vlxnum_static)
vlx_discover_cases(root_code_test)

# D02WGB calls GETIFA, which may create the message file.
vlx_test_program(ode_dispatcher_test ${CMAKE_CURRENT_LIST_DIR}/ode_dispatcher_test.cpp)
vlx_discover_cases(ode_dispatcher_test MESSAGE_FILE *)

vlx_test_program(ode_integrators_test ${CMAKE_CURRENT_LIST_DIR}/ode_integrators_test.cpp)
vlx_discover_cases(ode_integrators_test)

vlx_test_program(ode_dispatcher_message_file_test ${CMAKE_CURRENT_LIST_DIR}/ode_dispatcher_message_file_test.cpp)
vlx_discover_cases(ode_dispatcher_message_file_test MESSAGE_FILE *)
