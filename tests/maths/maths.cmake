# The elementary functions of src/maths: MPFR's correctly rounded values on random
# arguments (a sample here, the long sweep in `make maths-sweep`), the special and the
# hardest-to-round arguments, and the check that no source calls the platform's own.
if(NOT WIN32)
  find_path(MPFR_INCLUDE_DIR mpfr.h)
  find_library(MPFR_LIBRARY mpfr)
  find_library(GMP_LIBRARY gmp)
endif()
if(NOT WIN32 AND MPFR_INCLUDE_DIR AND MPFR_LIBRARY AND GMP_LIBRARY)
  add_executable(maths_mpfr_sweep ${CMAKE_CURRENT_LIST_DIR}/mpfr_sweep.cpp)
  target_include_directories(maths_mpfr_sweep PRIVATE ${MPFR_INCLUDE_DIR} ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(maths_mpfr_sweep PRIVATE vlx_maths ${MPFR_LIBRARY} ${GMP_LIBRARY})
  foreach(function IN ITEMS exp log pow expm1 log1p sin cos tan atan asin lgamma erf erfc hypot)
    add_test(NAME maths.against_mpfr.${function} COMMAND maths_mpfr_sweep ${function} 200000)
  endforeach()
endif()

# No source of the library or the stand-in calls the platform's elementary functions
# (checked once, in the Linux tree); the check itself refuses a sample of direct calls.
if(NOT WIN32 AND NOT VLX_SANITIZE)
  add_test(NAME maths.no_platform_calls
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check_platform_maths.py
                   ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/standin)
  add_test(NAME maths.no_platform_calls_refuses_direct_calls
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check_platform_maths.py
                   ${CMAKE_CURRENT_LIST_DIR}/fixtures/direct_calls)
  set_tests_properties(maths.no_platform_calls_refuses_direct_calls PROPERTIES
                       PASS_REGULAR_EXPRESSION "^(.*\n)?5 direct calls of the platform's elementary functions")
endif()
if(TARGET maths_mpfr_sweep)
  add_executable(maths_find_hard_cases EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/find_hard_cases.cpp)
  target_include_directories(maths_find_hard_cases PRIVATE ${MPFR_INCLUDE_DIR} ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(maths_find_hard_cases PRIVATE vlx_maths ${MPFR_LIBRARY} ${GMP_LIBRARY})
endif()

# The hardest-to-round and special arguments, and pow against IEEE 754's own operations,
# in every tree (the Windows one under Wine).
vlx_read_table(HARD_CASES ${CMAKE_CURRENT_LIST_DIR}/hard_cases.txt)
configure_file(${CMAKE_CURRENT_LIST_DIR}/hard_cases.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/hard_cases.cpp @ONLY)
vlx_test_program(maths_test ${CMAKE_CURRENT_LIST_DIR}/maths_test.cpp ${CMAKE_CURRENT_BINARY_DIR}/hard_cases.cpp)
target_link_libraries(maths_test PRIVATE vlx_maths)
vlx_discover_cases(maths_test)

# erf, erfc and hypot at the seams of their methods, in every tree.
vlx_test_program(erf_hypot_test ${CMAKE_CURRENT_LIST_DIR}/erf_hypot_test.cpp)
target_link_libraries(erf_hypot_test PRIVATE vlx_maths)
vlx_discover_cases(erf_hypot_test)
