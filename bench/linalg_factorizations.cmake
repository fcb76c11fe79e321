# The LU and Cholesky factorizations against LAPACK's dgetrf and dpotrf from OpenBLAS
# (optional). The program exports its own DGEMV and DTRSV, which time the library's module
# calls on their way to the module.
add_executable(linalg_factorizations_bench ${CMAKE_CURRENT_LIST_DIR}/linalg_factorizations_bench.cpp)
target_include_directories(linalg_factorizations_bench PRIVATE ${CMAKE_SOURCE_DIR}/examples)
target_link_libraries(linalg_factorizations_bench PRIVATE benchmark::benchmark ${CMAKE_DL_LIBS})
add_dependencies(linalg_factorizations_bench vlxnum nlw6i27de_nag)
find_library(LINALG_FACTORIZATIONS_OPENBLAS NAMES openblas)
if(LINALG_FACTORIZATIONS_OPENBLAS)
  target_compile_definitions(linalg_factorizations_bench PRIVATE VLX_BENCH_OPENBLAS)
  target_link_libraries(linalg_factorizations_bench PRIVATE ${LINALG_FACTORIZATIONS_OPENBLAS})
endif()
set_target_properties(linalg_factorizations_bench PROPERTIES ENABLE_EXPORTS ON)
