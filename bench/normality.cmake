# The Shapiro-Wilk test; its peers (scipy, R) are timed by bench/normality.run.
add_executable(normality_bench normality_bench.cpp)
target_include_directories(normality_bench PRIVATE ${CMAKE_SOURCE_DIR}/examples)
target_link_libraries(normality_bench PRIVATE benchmark::benchmark ${CMAKE_DL_LIBS})
add_dependencies(normality_bench vlxnum nlw6i27de_nag)
