# The stand-in module's distribution functions, reached through the library's
# pass-through routines.
function(vlx_embed_text name file output)
  file(READ ${file} TEXT)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  set(TEXT_NAME ${name})
  get_filename_component(TEXT_FILE ${file} NAME)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/embedded_text.cpp.in ${output} @ONLY)
endfunction()

vlx_embed_text(distribution_values_text ${CMAKE_CURRENT_LIST_DIR}/distribution_values.txt
               ${CMAKE_CURRENT_BINARY_DIR}/distribution_values.cpp)
vlx_test_program(distribution_functions_test
  ${CMAKE_CURRENT_LIST_DIR}/distribution_functions_test.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/distribution_values.cpp)
add_test(NAME distribution_functions COMMAND distribution_functions_test)
set_tests_properties(distribution_functions PROPERTIES ENVIRONMENT "${TEST_ENVIRONMENT}"
                     RESOURCE_LOCK message_file)
