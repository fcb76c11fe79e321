# The older random-number routines: seeding, module calls, checks, reference vectors;
# the distributions of their draws; and generator 1 of the stand-in module itself.
# Every case prepares the message file (its first module call, or GETIFA first).
vlx_test_program(legacy_random_test ${CMAKE_CURRENT_LIST_DIR}/legacy_random_test.cpp)
set(legacy_random_first_call_cases UnseededGeneratorStartsAsSeedZero SeedingFirstPreparesTheMessageFile)
set(legacy_random_cases
  SeedRules
  ClockSeedingIsNotRepeatable
  ArgumentsReachTheModuleInTheirPlaces
  StandardDeviationBecomesTheVariance
  BoundsInEitherOrder
  RejectedCallsChangeNothing
  ReferenceVectorSetUps
  EachReferenceVectorKeepsItsParameters)
vlx_add_cases(legacy_random_test LegacyRandomFirstCall ${legacy_random_first_call_cases})
vlx_add_cases(legacy_random_test LegacyRandom ${legacy_random_cases})
foreach(case IN LISTS legacy_random_first_call_cases)
  set_tests_properties(LegacyRandomFirstCall.${case} PROPERTIES RESOURCE_LOCK message_file)
endforeach()
foreach(case IN LISTS legacy_random_cases)
  set_tests_properties(LegacyRandom.${case} PROPERTIES RESOURCE_LOCK message_file)
endforeach()

vlx_test_program(random_distributions_test ${CMAKE_CURRENT_LIST_DIR}/distributions_test.cpp)
target_link_libraries(random_distributions_test PRIVATE boost_headers)
set(distributions_cases
  ContinuousDrawsFollowTheirDistributionFunctions
  IntegerDrawsFollowTheirDistributions
  PermutationsAreEquallyLikely)
vlx_add_cases(random_distributions_test Distributions ${distributions_cases})
foreach(case IN LISTS distributions_cases)
  set_tests_properties(Distributions.${case} PROPERTIES RESOURCE_LOCK message_file)
endforeach()

file(READ ${CMAKE_CURRENT_LIST_DIR}/mrg32k3a_reference.txt MRG32K3A_REFERENCE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/mrg32k3a_reference.cpp.in
               ${CMAKE_CURRENT_BINARY_DIR}/mrg32k3a_reference.cpp @ONLY)
vlx_test_program(random_generator_test ${CMAKE_CURRENT_LIST_DIR}/generator_test.cpp
                 ${CMAKE_CURRENT_BINARY_DIR}/mrg32k3a_reference.cpp)
vlx_add_cases(random_generator_test Generator OutputsMatchThePeer BadArgumentsAreRefusedWithTheirPlace)
