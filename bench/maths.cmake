# The elementary functions against glibc's; bench/maths.run gives their rows.
add_executable(maths_bench maths_bench.cpp)
target_link_libraries(maths_bench PRIVATE benchmark::benchmark vlx_maths)
