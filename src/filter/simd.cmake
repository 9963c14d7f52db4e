# The vector kernels, for x86 targets. Only the AVX2 file gets wider
# instructions, and never FMA: every product and sum is rounded by itself.
# dispatch.cpp picks a kernel at run time from what the CPU reports.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$" OR
   CMAKE_CXX_COMPILER MATCHES "x86_64-w64-mingw32")
  target_sources(quenzel_core PRIVATE filter/convolve_sse2.cpp filter/convolve_avx2.cpp)
  set_source_files_properties(filter/convolve_avx2.cpp PROPERTIES COMPILE_OPTIONS "-mavx2;-mno-fma")
  target_compile_definitions(quenzel_core PRIVATE QUENZEL_X86_KERNELS=1)
endif()
