# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# The library's own unit suites (tests/*.cpp, GoogleTest), cross-built with
# mingw and run under wine beside the Windows host tests: the same cases as
# on Linux, against the objects Quenzel.dll and quenzel_engine.dll are made
# of. GoogleTest comes from Debian's sources (libgtest-dev), built here by
# the cross compiler, as web/ builds it with emscripten.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(QUENZEL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian: libgtest-dev)")
add_subdirectory(${QUENZEL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Left out: the suites about POSIX hosts (dlopen, the allocation and lock
# counters, exports_test's --wrap) and the FFT suite (no FFTW in the Windows
# build).
set(quenzel_portable_suites
  design_test sine_cosine_test validation_test filtering_test kernels_test fp_mode_test
  engine_test engine_status_test engine_history_test frequency_response_test
  engine_threads_test engine_pool_test engine_partitioned_test)
foreach(suite ${quenzel_portable_suites})
  set(target quenzel_${suite})
  add_executable(${target} ${PROJECT_SOURCE_DIR}/tests/${suite}.cpp)
  target_link_libraries(${target} PRIVATE quenzel_core quenzel_host quenzel_engine_objects
                        quenzel_options gtest gtest_main)
  # M_PI and friends, which strict C++ hides in mingw's <cmath>.
  target_compile_definitions(${target} PRIVATE _USE_MATH_DEFINES)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin/unit)
  quenzel_wine_test(windows_unit_${suite} ${target})
endforeach()
target_sources(quenzel_engine_status_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/status_from_c.c)
target_compile_definitions(quenzel_engine_test PRIVATE
  QUENZEL_TEST_VERSION="${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
