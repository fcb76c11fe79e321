# G04ADF$ and G04AEF$ through their exported names.
vlx_test_program(anova_test ${CMAKE_CURRENT_LIST_DIR}/anova_test.cpp)
target_compile_definitions(anova_test PRIVATE ANOVA_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}")
vlx_add_cases(anova_test LatinSquare
  TextbookSquareHasItsPublishedSumsOfSquares
  EqualAndAdditiveObservations
  ConstantAndOffsetDataKeepTheirSumsOfSquares
  SumsOfSquaresAtEveryScaleMeetExactArithmetic
  CodesThatAreNoLatinSquareAreAccepted
  DesignsItCannotAnalyseLeaveEveryOutputZero)
# The significance goes through GETIFA, which writes the message file.
set(one_way_cases CertifiedAndHandComputedCases SignificanceIsTheUpperTailFromTheProbabilityRoutine
    RatioAtTheCapNeedsNoProbability FailureCodesAndWhatTheyLeave
    NistSetsMeetExactArithmeticOnTheirDoubles ConstantDataWhateverTheirValue
    NonFiniteDataOrOverflowingSquaresFail RefusedSignificanceIsAFailure ScaleOfTheDataLeavesTheAnalysis)
vlx_add_cases(anova_test OneWayTest ${one_way_cases})
foreach(case IN LISTS one_way_cases)
  set_tests_properties(OneWayTest.${case} PROPERTIES RESOURCE_LOCK message_file)
endforeach()
