# FZ1CLF$ (C := A B^T, every sum in the element-by-element order) against the BLAS dgemm of
# OpenBLAS, single thread, when OpenBLAS is found.
find_path(OPENBLAS_CBLAS_INCLUDE cblas.h PATH_SUFFIXES openblas openblas-pthread
          x86_64-linux-gnu/openblas-pthread)
find_library(OPENBLAS_LIBRARY NAMES openblas)
add_executable(linalg_matrix_product_bench ${CMAKE_CURRENT_LIST_DIR}/linalg_matrix_product_bench.cpp)
target_include_directories(linalg_matrix_product_bench PRIVATE ${CMAKE_SOURCE_DIR}/examples)
target_link_libraries(linalg_matrix_product_bench PRIVATE benchmark::benchmark ${CMAKE_DL_LIBS})
add_dependencies(linalg_matrix_product_bench vlxnum nlw6i27de_nag)
if(OPENBLAS_CBLAS_INCLUDE AND OPENBLAS_LIBRARY)
  target_compile_definitions(linalg_matrix_product_bench PRIVATE VLX_BENCH_OPENBLAS)
  target_include_directories(linalg_matrix_product_bench PRIVATE ${OPENBLAS_CBLAS_INCLUDE})
  target_link_libraries(linalg_matrix_product_bench PRIVATE ${OPENBLAS_LIBRARY})
else()
  message(STATUS "OpenBLAS not found: the matrix product benchmark runs without its peer")
endif()
