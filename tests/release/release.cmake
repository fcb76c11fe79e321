# The release: in the Windows tree, the DLL's version resource read back under Wine and the
# package's refusal of the stand-in module; in the Linux tree, the package built twice to
# the same bytes, and the guard that every test docs/behaviour.md names exists.
if(WIN32)
  vlx_test_program(version_resource_test ${CMAKE_CURRENT_LIST_DIR}/version_resource_test.cpp)
  target_link_libraries(version_resource_test PRIVATE version)
  target_compile_definitions(version_resource_test PRIVATE VLX_VERSION="${PROJECT_VERSION}"
    VLX_VERSION_MAJOR=${PROJECT_VERSION_MAJOR} VLX_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    VLX_VERSION_PATCH=${PROJECT_VERSION_PATCH})
  vlx_discover_cases(version_resource_test)
  # A C host linked by Microsoft's kind of linker against vlxnum.lib, run under Wine.
  add_test(NAME msvc_import_library
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/msvc_host.sh ${CMAKE_SOURCE_DIR} ${VLX_MSVC_IMPORT_LIB}
                   $<TARGET_FILE:vlxnum> $<TARGET_FILE:nlw6i27de_nag>
                   ${CMAKE_CURRENT_BINARY_DIR}/msvc-host ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(msvc_import_library PROPERTIES RESOURCE_LOCK message_file)
  # Authenticode signing with a throw-away certificate, and its verification.
  add_test(NAME signing_with_throwaway_certificate
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/signing.sh ${CMAKE_SOURCE_DIR} $<TARGET_FILE:vlxnum>
                   $<TARGET_FILE:vlxcheck> ${CMAKE_CURRENT_BINARY_DIR}/signing ${CMAKE_CROSSCOMPILING_EMULATOR})
  # The notice of every piece of code that the links pulled in, from their maps.
  add_test(NAME third_party_notices_cover_the_links
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/third_party_notices.sh ${CMAKE_SOURCE_DIR}
                   ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/notices)
  # The Windows stand-in itself, as the packaging step would meet it.
  add_test(NAME dist_refuses_standin
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/dist_refuses_standin.sh ${CMAKE_SOURCE_DIR}
                   $<TARGET_FILE:nlw6i27de_nag> ${CMAKE_CURRENT_BINARY_DIR}/dist-refusal
                   $<TARGET_FILE:vlxnum>)
  add_test(NAME dist_refuses_foreign_files
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/dist_refuses_foreign_files.sh ${CMAKE_SOURCE_DIR}
                   $<TARGET_FILE:nlw6i27de_nag> ${CMAKE_CURRENT_BINARY_DIR}/dist-foreign-files
                   $<TARGET_FILE:vlxnum>)
else()
  set(RELEASE_TESTS ${CMAKE_CURRENT_LIST_DIR})
  add_test(NAME behaviour_tests_exist
           COMMAND ${Python3_EXECUTABLE} ${RELEASE_TESTS}/check_behaviour_tests.py ${CMAKE_SOURCE_DIR})
  add_test(NAME behaviour_guard_self_test
           COMMAND sh ${RELEASE_TESTS}/check_behaviour_self_test.sh ${CMAKE_SOURCE_DIR})
  if(NOT VLX_SANITIZE)
    # Two clean builds of the package's targets for Windows, one after the other: about
    # a minute of two cores. The sanitizer tree leaves it to the plain one.
    add_test(NAME reproducible_dist
             COMMAND sh ${RELEASE_TESTS}/reproducible_dist.sh ${CMAKE_SOURCE_DIR}
                     ${CMAKE_CURRENT_BINARY_DIR}/reproducible-dist 2)
    set_tests_properties(reproducible_dist PROPERTIES TIMEOUT 1800 PROCESSORS 2)
  endif()
endif()
