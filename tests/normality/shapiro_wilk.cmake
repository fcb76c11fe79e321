# The Shapiro-Wilk test: G01DDF$, G01DDF1 and G01DDF2 through the built library.
vlx_read_table(SHAPIRO_WILK_REFERENCE ${CMAKE_CURRENT_LIST_DIR}/shapiro_wilk_reference.txt)
configure_file(${CMAKE_CURRENT_LIST_DIR}/shapiro_wilk_reference.cpp.in
               ${CMAKE_CURRENT_BINARY_DIR}/shapiro_wilk_reference.cpp @ONLY)
vlx_test_program(shapiro_wilk_test ${CMAKE_CURRENT_LIST_DIR}/shapiro_wilk_test.cpp
                 ${CMAKE_CURRENT_BINARY_DIR}/shapiro_wilk_reference.cpp)
# The normal distribution is reached through pass-through routines, which may prepare
# the message file.
vlx_discover_cases(shapiro_wilk_test MESSAGE_FILE *)
