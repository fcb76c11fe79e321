# The field check vlxcheck.exe and the demonstration host's load failures, under Wine.
vlx_script_cases(fieldcheck_cases ${CMAKE_CURRENT_LIST_DIR}/fieldcheck.sh)
foreach(case IN LISTS fieldcheck_cases)
  add_test(NAME fieldcheck.${case}
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/fieldcheck.sh ${case} ${CMAKE_BINARY_DIR})
  # The known-answer cases write the one real message file.
  set_tests_properties(fieldcheck.${case} PROPERTIES RESOURCE_LOCK message_file)
endforeach()
