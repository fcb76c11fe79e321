# Density estimation: the real Fourier transform and the kernel density estimates.
vlx_test_program(fourier_test ${CMAKE_CURRENT_LIST_DIR}/fourier_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/fourier_reference.cpp)
target_link_libraries(fourier_test PRIVATE vlxnum_static)
if(NOT WIN32)
  target_link_libraries(fourier_test PRIVATE pthread)
endif()
vlx_add_cases(fourier_test RealFourier
  SmallCasesOfLengthEight
  ForwardAgreesWithTheDefinitionAndInverseUndoesIt
  LengthsThatFailTheTestLeaveTheArrayAlone
  ComplexTransformIsTheDirectSumInBitReversedOrder
  ComplexTransformRefusesWhatItCannotDo
  BitReversalPlacesEveryIndexAtItsReversal
  ExportedRoutinesGiveTheBitsOfThePlainAlgorithm
  LaterCallsOfAShortLengthGiveTheBitsOfTheFirst
  ComplexTransformGivesTheBitsOfThePlainAlgorithm
  EveryKernelSetGivesTheBitsOfThePlainAlgorithm
  ProcessorWithAvxRunsTheAvxSet
  ConcurrentFirstCallsAgree)

vlx_test_program(kernel_density_test ${CMAKE_CURRENT_LIST_DIR}/kernel_density_test.cpp)
vlx_add_cases(kernel_density_test KernelDensity
  SingleObservationIsTheNormalDensity
  TwoObservationsAreTheMeanOfTwoNormalDensities
  FailureCodesOfTheOlderEntryPoint
  ReuseFlagThroughEveryTransition
  EstimatorFaults
  EstimatorWindowsWideNarrowAndBetween
  NotANumberAnywhereInTheSampleIsRefused
  RangeWithoutFiniteCellsIsABadRange
  WindowFarNarrowerThanACellGivesAFiniteEstimate)
vlx_add_cases(kernel_density_test KernelDensityNewer
  WorkArrayGrowsAndIsPassedOnEveryCall
  WorkArrayBeyondItsCountFailsWithoutCallingTheModule
  AgreesWithTheOlderEntryPoint)
# G10BAF$ goes through GETIFA, which may write the message file.
set_tests_properties(KernelDensityNewer.WorkArrayGrowsAndIsPassedOnEveryCall
  KernelDensityNewer.WorkArrayBeyondItsCountFailsWithoutCallingTheModule
  KernelDensityNewer.AgreesWithTheOlderEntryPoint PROPERTIES RESOURCE_LOCK message_file)
