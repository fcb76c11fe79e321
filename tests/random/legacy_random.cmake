# The older random-number routines: seeding, module calls, checks, reference vectors;
# the distributions of their draws; and generator 1 of the stand-in module itself.
vlx_test_program(legacy_random_test ${CMAKE_CURRENT_LIST_DIR}/legacy_random_test.cpp)
vlx_add_cases(legacy_random_test LegacyRandom
  UnseededStateGoesToTheModuleAsItIs
  SeedRules
  ClockSeedingIsNotRepeatable
  ArgumentsReachTheModuleInTheirPlaces
  StandardDeviationBecomesTheVariance
  IntegerBoundsInEitherOrder
  RejectedCallsChangeNothing
  ReferenceVectorSetUps)

vlx_test_program(random_distributions_test ${CMAKE_CURRENT_LIST_DIR}/distributions_test.cpp)
target_link_libraries(random_distributions_test PRIVATE boost_headers)
vlx_add_cases(random_distributions_test Distributions
  ContinuousDrawsFollowTheirDistributionFunctions
  IntegerDrawsFollowTheirDistributions
  PermutationsAreEquallyLikely)

file(READ ${CMAKE_CURRENT_LIST_DIR}/mrg32k3a_reference.txt MRG32K3A_REFERENCE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/mrg32k3a_reference.cpp.in
               ${CMAKE_CURRENT_BINARY_DIR}/mrg32k3a_reference.cpp @ONLY)
vlx_test_program(random_generator_test ${CMAKE_CURRENT_LIST_DIR}/generator_test.cpp
                 ${CMAKE_CURRENT_BINARY_DIR}/mrg32k3a_reference.cpp)
vlx_add_cases(random_generator_test Generator OutputsMatchThePeer BadArgumentsAreRefusedWithTheirPlace)
