# PKS2 and PROBKS against a double-precision matrix-power evaluation of the same exact
# distribution, timed in the same program.
add_executable(kolmogorov_bench ${CMAKE_CURRENT_LIST_DIR}/kolmogorov_bench.cpp)
target_include_directories(kolmogorov_bench PRIVATE ${CMAKE_SOURCE_DIR}/examples)
target_link_libraries(kolmogorov_bench PRIVATE benchmark::benchmark ${CMAKE_DL_LIBS})
add_dependencies(kolmogorov_bench vlxnum nlw6i27de_nag)
