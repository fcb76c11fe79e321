# Density estimation: the real Fourier transform and the kernel density estimates.
vlx_test_program(fourier_test ${CMAKE_CURRENT_LIST_DIR}/fourier_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/fourier_reference.cpp)
target_link_libraries(fourier_test PRIVATE vlxnum_static)
if(NOT WIN32)
  target_link_libraries(fourier_test PRIVATE pthread)
endif()
vlx_discover_cases(fourier_test)

vlx_test_program(kernel_density_test ${CMAKE_CURRENT_LIST_DIR}/kernel_density_test.cpp)
# G10BAF$ and the older entry point both go through GETIFA, which may write the message
# file: every case holds the lock, or a check of that file running beside it sees it change.
vlx_discover_cases(kernel_density_test MESSAGE_FILE *)

# The Windows DLL: every aligned move of a wide vector written as an unaligned one, so
# that the AVX and AVX-512 kernels' spills to the 16-byte-aligned stack cannot fault.
if(WIN32 AND VLX_UNALIGNED_VECTOR_MOVES)
  add_test(NAME unaligned_vector_moves
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/check_vector_moves.sh $<TARGET_FILE:vlxnum>)
endif()
