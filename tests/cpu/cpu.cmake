# The machine's kernel sets, and the units built for the wider ones.
vlx_test_program(kernel_sets_test ${CMAKE_CURRENT_LIST_DIR}/kernel_sets_test.cpp)
target_link_libraries(kernel_sets_test PRIVATE vlxnum_static)
target_compile_definitions(kernel_sets_test PRIVATE VLX_EXPECT_WIDE_KERNELS=$<BOOL:${VLX_WIDE_KERNELS}>)
vlx_discover_cases(kernel_sets_test)

# The same sources and compiler family build both trees; the ELF objects are read here.
if(NOT WIN32 AND NOT VLX_SANITIZE AND VLX_WIDE_KERNELS)
  add_test(NAME wide_kernel_units_define_only_their_tables
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/check_wide_units.sh ${CMAKE_NM} $<TARGET_OBJECTS:vlxnum_objects>
           COMMAND_EXPAND_LISTS)
endif()
