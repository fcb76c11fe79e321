# The one-sample test G08CBF$ by exported name as the host calls it; its peer,
# scipy.stats.kstest, is timed by bench/goodness_of_fit_peer.py from bench/goodness_of_fit.run.
add_executable(goodness_of_fit_bench ${CMAKE_CURRENT_LIST_DIR}/goodness_of_fit_bench.cpp)
target_include_directories(goodness_of_fit_bench PRIVATE ${CMAKE_SOURCE_DIR}/examples)
target_link_libraries(goodness_of_fit_bench PRIVATE benchmark::benchmark ${CMAKE_DL_LIBS})
add_dependencies(goodness_of_fit_bench vlxnum nlw6i27de_nag)
