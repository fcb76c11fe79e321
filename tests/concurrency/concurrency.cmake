# The routines without state called from eight threads at once, through their exported
# names; in every tree, and under ThreadSanitizer in the linux-tsan tree.
vlx_test_program(concurrent_calls_test ${CMAKE_CURRENT_LIST_DIR}/concurrent_calls_test.cpp)
target_include_directories(concurrent_calls_test PRIVATE ${CMAKE_SOURCE_DIR}/src)
find_package(Threads REQUIRED)
target_link_libraries(concurrent_calls_test PRIVATE Threads::Threads)
# They make the message file exist before their threads start.
vlx_discover_cases(concurrent_calls_test MESSAGE_FILE *)
