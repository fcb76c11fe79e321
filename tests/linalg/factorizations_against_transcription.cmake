# The factorizations, solves and refinement against a literal transcription on the same
# module routines, bit for bit.
vlx_test_program(factorizations_against_transcription_test
  ${CMAKE_CURRENT_LIST_DIR}/factorizations_against_transcription_test.cpp)
target_link_libraries(factorizations_against_transcription_test PRIVATE boost_headers)
vlx_discover_cases(factorizations_against_transcription_test)
