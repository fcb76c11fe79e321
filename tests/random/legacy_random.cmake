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
