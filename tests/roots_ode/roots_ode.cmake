# The root finder on the reverse-communication zero finder, the zero finder itself, and
# the ODE dispatcher with the integrators behind it.
vlx_test_program(root_finder_test ${CMAKE_CURRENT_LIST_DIR}/root_finder_test.cpp)
vlx_add_cases(root_finder_test RootFinding
  FindsKnownRoots EndPointsAndChecks LoopTestIsStrict ValueThatIsNotFiniteInsideTheIntervalFails
  ZeroFinderCodesAreMapped)

vlx_test_program(zero_finder_test ${CMAKE_CURRENT_LIST_DIR}/zero_finder_test.cpp)
vlx_add_cases(zero_finder_test ZeroFinding MeetsEachErrorTest FailureCodes)

vlx_test_program(root_code_test ${CMAKE_CURRENT_LIST_DIR}/root_code_test.cpp)
target_link_libraries(root_code_test PRIVATE vlxnum_static)
vlx_add_cases(root_code_test RootFinderCode MappedOrPassedOn)

# D02WGB calls GETIFA, which may create the message file.
vlx_test_program(ode_dispatcher_test ${CMAKE_CURRENT_LIST_DIR}/ode_dispatcher_test.cpp)
set(ode_dispatcher_cases MethodTextChoosesTheCall ToleranceIsAPrivateCopy IntegratesByEachMethod)
vlx_add_cases(ode_dispatcher_test OdeDispatcher ${ode_dispatcher_cases})
foreach(case IN LISTS ode_dispatcher_cases)
  set_tests_properties(OdeDispatcher.${case} PROPERTIES RESOURCE_LOCK message_file)
endforeach()

vlx_test_program(ode_integrators_test ${CMAKE_CURRENT_LIST_DIR}/ode_integrators_test.cpp)
vlx_add_cases(ode_integrators_test OdeIntegrators
  ErrorTestsHoldTheirAccuracy StopsAtTheFirstZeroOfTheRootFunction StiffProblem FailureCodes)

vlx_test_program(ode_dispatcher_message_file_test ${CMAKE_CURRENT_LIST_DIR}/ode_dispatcher_message_file_test.cpp)
vlx_add_cases(ode_dispatcher_message_file_test OdeDispatcherFrame FirstCallPreparesTheMessageFile)
set_tests_properties(OdeDispatcherFrame.FirstCallPreparesTheMessageFile PROPERTIES
  RESOURCE_LOCK message_file)
