# G04ADF$ and G04AEF$ through their exported names.
vlx_test_program(anova_test ${CMAKE_CURRENT_LIST_DIR}/anova_test.cpp)
target_compile_definitions(anova_test PRIVATE ANOVA_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}")
# The significance goes through GETIFA, which writes the message file.
vlx_discover_cases(anova_test MESSAGE_FILE OneWayTest)
