# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# The library's sources, relative to src/, listed once: the native build
# (src/CMakeLists.txt) and the WebAssembly build (web/CMakeLists.txt) both
# take them from here, so a file added to the library reaches both.
set(QUENZEL_CORE_SOURCES
  design/float_array.cpp
  design/angle_reduction.cpp
  design/sine_cosine_series.cpp
  design/sine_cosine.cpp
  design/window.cpp
  design/kernel.cpp
  design/judge.cpp
  design/kaiser_order.cpp
  design/design_request.cpp
  design/status_message.cpp
  design/names.cpp
  design/frequency_response.cpp
  cpu/cpu_features.cpp
  filter/convolve_reference.cpp
  filter/kernel_paths.cpp
  filter/filter_block.cpp
  state/filter_state.cpp)
# Vector kernels: x86 (SSE2, AVX2 and AVX-512 without FMA), AArch64 and WebAssembly SIMD.
set(QUENZEL_X86_KERNEL_SOURCES filter/convolve_sse2.cpp filter/convolve_avx2.cpp
  filter/convolve_avx512.cpp)
# AArch64 Advanced SIMD, in every AArch64 CPU.
set(QUENZEL_NEON_KERNEL_SOURCES filter/convolve_neon.cpp)
set(QUENZEL_WASM_KERNEL_SOURCES filter/convolve_wasm_simd.cpp)
# The host library's process-wide filter and its four exports.
set(QUENZEL_HOST_SOURCES host/host_filter.cpp host/exports.cpp)
set(QUENZEL_HOST_POSIX_SOURCES host/load_posix.cpp)
# The engine's C interface (QuenzelFilter), the partitioned method on the
# library's own single-precision FFT (src/fft, which only the engine calls),
# and the minimum-phase design on its double-precision FFT.
set(QUENZEL_ENGINE_SOURCES
  fft/real_fft.cpp
  fft/fft_scalar.cpp
  fft/fft_paths.cpp
  design/exponential_log.cpp
  design/fft_double.cpp
  design/minimum_phase.cpp
  engine/minimum_phase_api.cpp
  engine/design_api.cpp
  engine/quenzel_filter.cpp
  engine/filter_methods.cpp
  engine/status_message.c
  engine/worker_pool.cpp
  engine/parallel_block.cpp
  engine/partitioned_filter.cpp)
# The FFT's vector kernels: x86 (SSE2, AVX2, AVX-512) and AArch64 (NEON).
set(QUENZEL_X86_FFT_KERNEL_SOURCES fft/fft_sse2.cpp fft/fft_avx2.cpp fft/fft_avx512.cpp)
set(QUENZEL_NEON_FFT_KERNEL_SOURCES fft/fft_neon.cpp)
set(QUENZEL_ENGINE_POSIX_SOURCES engine/load_posix.cpp)
# The FFT method: overlap-save on FFTW, or (QUENZEL_FFTW off) the
# partitioned convolver on the library's own FFT.
set(QUENZEL_ENGINE_FFT_SOURCES engine/fft_filter.cpp)
set(QUENZEL_ENGINE_OWN_FFT_SOURCES engine/fft_filter_partitioned.cpp)
