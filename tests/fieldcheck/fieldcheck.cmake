# The field check vlxcheck.exe and the demonstration host's load failures, under Wine.
set(FIELDCHECK_CASES
  stand_in_accepted_with_option
  stand_in_refused_without_option
  module_lacking_dtrsv_named_with_its_users
  no_module_explained_in_one_line
  damaged_module_reported_without_crash
  library_importing_a_name_beginning_with_hash_is_looked_up_by_name
  absurd_name_table_fails_at_the_module
  module_of_another_architecture_fails_at_the_module
  library_of_another_architecture_fails_at_the_library
  help_says_the_cases_create_the_message_file
  import_table_follows_calls_through_routines_done_here
  host_names_the_missing_module
  host_names_the_missing_library)
foreach(case IN LISTS FIELDCHECK_CASES)
  add_test(NAME fieldcheck.${case}
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/fieldcheck.sh ${case} ${CMAKE_BINARY_DIR})
  # The known-answer cases write the one real message file.
  set_tests_properties(fieldcheck.${case} PROPERTIES RESOURCE_LOCK message_file)
endforeach()
