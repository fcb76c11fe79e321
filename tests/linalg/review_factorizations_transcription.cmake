# The factorizations, solves and refinement against a literal transcription on the same
# module routines, bit for bit.
vlx_test_program(review_factorizations_transcription_test
  ${CMAKE_CURRENT_LIST_DIR}/review_factorizations_transcription_test.cpp)
target_link_libraries(review_factorizations_transcription_test PRIVATE boost_headers)
add_test(NAME linalg.review_factorizations.transcription COMMAND review_factorizations_transcription_test)
set_tests_properties(linalg.review_factorizations.transcription PROPERTIES ENVIRONMENT "${TEST_ENVIRONMENT}")
