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
  ComplexTransformGivesTheBitsOfThePlainAlgorithm
  EveryKernelSetGivesTheBitsOfThePlainAlgorithm
  ConcurrentFirstCallsAgree)
