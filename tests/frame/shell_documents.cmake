# The shell's Documents folder on Windows, under Wine in a prefix of these tests' own
# (VLX_WINE_ROOT tells the runner), since each case changes the user's shell folders
# there; the other tests keep the build tree's shared prefix. LC_ALL fixes the prefix's
# ANSI code page at 1252, which cannot spell the Chinese folder name the cases use.
if(WIN32)
  vlx_test_program(shell_documents_test frame/shell_documents_test.cpp
                   ${CMAKE_SOURCE_DIR}/src/frame/platform_windows.cpp)
  target_include_directories(shell_documents_test PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(shell_documents_test PRIVATE advapi32)
  vlx_discover_cases(shell_documents_test
    ENVIRONMENT VLX_WINE_ROOT=${CMAKE_BINARY_DIR}/wine-documents LC_ALL=C.UTF-8)
endif()
