# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Flags every target of the project gets, through quenzel_options.
#
# Every design and filtering operation is single precision and rounded by
# itself: -ffp-contract=off stops GCC from fusing a*b+c into an FMA (its
# default whenever FMA is enabled). No fast-math options; no FTZ/DAZ.
add_library(quenzel_options INTERFACE)
target_compile_options(quenzel_options INTERFACE
  -ffp-contract=off
  -fno-fast-math
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wdouble-promotion
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Wold-style-cast>)

if(QUENZEL_SANITIZE)
  set(QUENZEL_SANITIZER_FLAGS
    -fsanitize=address,undefined,float-cast-overflow
    -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  target_compile_options(quenzel_options INTERFACE ${QUENZEL_SANITIZER_FLAGS})
  target_link_options(quenzel_options INTERFACE ${QUENZEL_SANITIZER_FLAGS})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # clang links the sanitizer runtimes into executables only; a shared
    # library takes them from the executable that loads it.
    target_link_options(quenzel_options INTERFACE "LINKER:-z,undefs")
  endif()
endif()

if(QUENZEL_TSAN)
  if(QUENZEL_SANITIZE)
    message(FATAL_ERROR "QUENZEL_TSAN and QUENZEL_SANITIZE cannot be combined")
  endif()
  set(QUENZEL_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
  target_compile_options(quenzel_options INTERFACE ${QUENZEL_SANITIZER_FLAGS})
  target_link_options(quenzel_options INTERFACE ${QUENZEL_SANITIZER_FLAGS})
endif()
