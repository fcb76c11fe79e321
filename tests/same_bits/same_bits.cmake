# The case table computed by one host source built in each tree; in the Windows tree a test
# runs it on the DLL under Wine and on the Linux tree's library and compares the bits.
include(${CMAKE_SOURCE_DIR}/tests/goodness_of_fit/embedding.cmake.inc)
vlx_embed_text(same_bits_cases_text ${CMAKE_CURRENT_LIST_DIR}/same_bits_cases.txt
               ${CMAKE_CURRENT_BINARY_DIR}/same_bits_cases.cpp)
add_executable(same_bits_host ${CMAKE_CURRENT_LIST_DIR}/same_bits_host.cpp
               ${CMAKE_CURRENT_BINARY_DIR}/same_bits_cases.cpp)
target_include_directories(same_bits_host PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/examples)
target_link_libraries(same_bits_host PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(same_bits_host vlxnum nlw6i27de_nag)

if(WIN32)
  # The Linux tree of the same clone, which `make test` builds before this one.
  set(VLX_LINUX_TREE ${CMAKE_SOURCE_DIR}/build/linux CACHE PATH
      "The Linux build tree whose same_bits_host the Windows results are compared with")
  add_test(NAME same_bits_as_linux
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/compare_builds.py
                   ${VLX_LINUX_TREE}/same_bits_host ${CMAKE_BINARY_DIR}/wine-run
                   $<TARGET_FILE:same_bits_host> ${CMAKE_CURRENT_LIST_DIR}/known_differences.txt)
  # Neither DLL imports an elementary function from the C runtime (src/maths serves both),
  # so that no row depends on whose C runtime runs (Wine's here, Microsoft's on Windows).
  # Both runs write the one real message file (through the module's pass-through routines).
  set_tests_properties(same_bits_as_linux PROPERTIES SKIP_RETURN_CODE 77 RESOURCE_LOCK message_file
                       TIMEOUT 600)
endif()
