# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Cross build for Linux on AArch64 with Debian's g++-aarch64-linux-gnu: the
# libraries, the plugins and the unit suites, which run under qemu-aarch64
# (qemu-user) with the cross toolchain's libraries; see tests/aarch64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(QUENZEL_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${QUENZEL_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${QUENZEL_CROSS_TRIPLE}-g++)
set(CMAKE_AR ${QUENZEL_CROSS_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${QUENZEL_CROSS_TRIPLE}-ranlib CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${QUENZEL_CROSS_TRIPLE}-objdump CACHE FILEPATH "")
set(CMAKE_NM ${QUENZEL_CROSS_TRIPLE}-nm CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${QUENZEL_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under user-mode qemu, which finds the dynamic loader and
# the C++ runtime in the cross toolchain's tree.
find_program(QUENZEL_QEMU_AARCH64 qemu-aarch64)
if(QUENZEL_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUENZEL_QEMU_AARCH64} -L /usr/${QUENZEL_CROSS_TRIPLE})
endif()
