# Density estimation: the real Fourier transform against FFTW (optional peer) and the
# kernel density estimate (R's density() is timed by density.run).
add_executable(density_bench ${CMAKE_CURRENT_LIST_DIR}/density_bench.cpp)
target_include_directories(density_bench PRIVATE ${CMAKE_SOURCE_DIR}/examples)
target_link_libraries(density_bench PRIVATE benchmark::benchmark ${CMAKE_DL_LIBS})
add_dependencies(density_bench vlxnum nlw6i27de_nag)
find_path(FFTW3_INCLUDE_DIR fftw3.h)
find_library(FFTW3_LIBRARY fftw3)
if(FFTW3_INCLUDE_DIR AND FFTW3_LIBRARY)
  target_compile_definitions(density_bench PRIVATE VLX_HAVE_FFTW=1)
  target_include_directories(density_bench PRIVATE ${FFTW3_INCLUDE_DIR})
  target_link_libraries(density_bench PRIVATE ${FFTW3_LIBRARY})
endif()
