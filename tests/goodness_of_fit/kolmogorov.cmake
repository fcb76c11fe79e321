# PKS2 and PROBKS. The tables of exact values and critical values travel inside the test
# program, as a Windows program under Wine cannot always reach source paths.
set(KOLMOGOROV_DATA ${CMAKE_CURRENT_LIST_DIR}/kolmogorov_exact.txt
                    ${CMAKE_CURRENT_LIST_DIR}/kolmogorov_critical_values.txt
                    ${CMAKE_CURRENT_LIST_DIR}/kolmogorov_large_exact.txt
                    ${CMAKE_CURRENT_LIST_DIR}/kolmogorov_matrix_values.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KOLMOGOROV_DATA})
vlx_read_table(KOLMOGOROV_EXACT ${CMAKE_CURRENT_LIST_DIR}/kolmogorov_exact.txt)
vlx_read_table(KOLMOGOROV_CRITICAL_VALUES ${CMAKE_CURRENT_LIST_DIR}/kolmogorov_critical_values.txt)
vlx_read_table(KOLMOGOROV_LARGE_EXACT ${CMAKE_CURRENT_LIST_DIR}/kolmogorov_large_exact.txt)
vlx_read_table(KOLMOGOROV_MATRIX_VALUES ${CMAKE_CURRENT_LIST_DIR}/kolmogorov_matrix_values.txt)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/kolmogorov_data.cpp @ONLY CONTENT
"// Made at configure time from the kolmogorov_*.txt tables.
extern const char kolmogorov_exact_text[];
extern const char kolmogorov_critical_values_text[];
extern const char kolmogorov_large_exact_text[];
extern const char kolmogorov_matrix_values_text[];
const char kolmogorov_exact_text[] = R\"rows(@KOLMOGOROV_EXACT@)rows\";
const char kolmogorov_critical_values_text[] = R\"rows(@KOLMOGOROV_CRITICAL_VALUES@)rows\";
const char kolmogorov_large_exact_text[] = R\"rows(@KOLMOGOROV_LARGE_EXACT@)rows\";
const char kolmogorov_matrix_values_text[] = R\"rows(@KOLMOGOROV_MATRIX_VALUES@)rows\";
")
vlx_test_program(kolmogorov_test ${CMAKE_CURRENT_LIST_DIR}/kolmogorov_test.cpp
                 ${CMAKE_CURRENT_BINARY_DIR}/kolmogorov_data.cpp)
target_link_libraries(kolmogorov_test PRIVATE boost_headers)
vlx_discover_cases(kolmogorov_test)

# The programs that write kolmogorov_exact.txt, kolmogorov_large_exact.txt and
# kolmogorov_matrix_values.txt (run by hand; see their first lines).
if(NOT WIN32)
  foreach(tool kolmogorov_exact_tool kolmogorov_large_exact_tool kolmogorov_matrix_tool)
    add_executable(${tool} ${CMAKE_CURRENT_LIST_DIR}/${tool}.cpp)
    target_include_directories(${tool} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${tool} PRIVATE boost_headers)
  endforeach()
endif()

vlx_test_program(kolmogorov_wide_test ${CMAKE_CURRENT_LIST_DIR}/kolmogorov_wide_test.cpp)
target_include_directories(kolmogorov_wide_test PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(kolmogorov_wide_test PRIVATE vlxnum_static)
vlx_discover_cases(kolmogorov_wide_test)
