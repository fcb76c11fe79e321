# Distance matrices: G03EAF$ by exported name as the host calls it, and each set of pair
# kernels that this processor runs, on the same data; scipy's pdist is timed by
# bench/distance_peer.py from bench/distance.run.
add_executable(distance_bench ${CMAKE_CURRENT_LIST_DIR}/distance_bench.cpp)
target_include_directories(distance_bench PRIVATE ${CMAKE_SOURCE_DIR}/examples)
target_link_libraries(distance_bench PRIVATE benchmark::benchmark vlxnum_static ${CMAKE_DL_LIBS})
add_dependencies(distance_bench vlxnum nlw6i27de_nag)
