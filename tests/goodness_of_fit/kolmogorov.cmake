# PKS2 and PROBKS. The tables of exact values and critical values travel inside the test
# program, as a Windows program under Wine cannot always reach source paths.
set(KOLMOGOROV_DATA ${CMAKE_CURRENT_LIST_DIR}/kolmogorov_exact.txt
                    ${CMAKE_CURRENT_LIST_DIR}/kolmogorov_critical_values.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KOLMOGOROV_DATA})
file(READ ${CMAKE_CURRENT_LIST_DIR}/kolmogorov_exact.txt KOLMOGOROV_EXACT)
file(READ ${CMAKE_CURRENT_LIST_DIR}/kolmogorov_critical_values.txt KOLMOGOROV_CRITICAL_VALUES)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/kolmogorov_data.cpp @ONLY CONTENT
"// Made at configure time from kolmogorov_exact.txt and kolmogorov_critical_values.txt.
extern const char kolmogorov_exact_text[];
extern const char kolmogorov_critical_values_text[];
const char kolmogorov_exact_text[] = R\"rows(@KOLMOGOROV_EXACT@)rows\";
const char kolmogorov_critical_values_text[] = R\"rows(@KOLMOGOROV_CRITICAL_VALUES@)rows\";
")
vlx_test_program(kolmogorov_test ${CMAKE_CURRENT_LIST_DIR}/kolmogorov_test.cpp
                 ${CMAKE_CURRENT_BINARY_DIR}/kolmogorov_data.cpp)
target_link_libraries(kolmogorov_test PRIVATE boost_headers)
vlx_add_cases(kolmogorov_test Kolmogorov
  DistributionIsTheExactValueRounded
  UpperTailInTheExactBandsIsTheExactTail
  ExactOracleAgreesWithTheMatrixPowerAndPks2
  PublishedAndClosedFormValues
  UpperTailTakesTheMethodOfItsBand
  CriticalValuesFollowTheTableAndTheLargeSampleRule
  SizesOutsideTheTablesGiveDefinedValues)

# The program that writes kolmogorov_exact.txt (run by hand; see its first lines).
if(NOT WIN32)
  add_executable(kolmogorov_exact_tool ${CMAKE_CURRENT_LIST_DIR}/kolmogorov_exact_tool.cpp)
  target_include_directories(kolmogorov_exact_tool PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(kolmogorov_exact_tool PRIVATE boost_headers)
endif()

vlx_test_program(kolmogorov_wide_test ${CMAKE_CURRENT_LIST_DIR}/kolmogorov_wide_test.cpp)
target_include_directories(kolmogorov_wide_test PRIVATE ${CMAKE_SOURCE_DIR}/src)
vlx_add_cases(kolmogorov_wide_test KolmogorovWide PortableWordProductIsExact)
