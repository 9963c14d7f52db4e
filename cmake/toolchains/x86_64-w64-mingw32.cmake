# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Cross build for Windows x86-64 with Debian's mingw-w64 (g++-mingw-w64-x86-64,
# the posix thread model, whose libstdc++ has std::thread and std::mutex for
# GoogleTest and the threaded suites; the DLLs use neither and come out the
# same as with the win32 model but for the compiler's name in their .comment
# strings). Tests run under wine; see tests/windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(QUENZEL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUENZEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUENZEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUENZEL_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${QUENZEL_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${QUENZEL_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${QUENZEL_MINGW_TRIPLE}-objdump CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${QUENZEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Win64 guarantees only 16-byte stack alignment, but GCC assumes 32 for its
# ymm spill slots and may address them with aligned moves. Have the assembler
# turn every aligned vector move into its unaligned twin (same speed on
# aligned data), so no spill can fault whatever the stack phase.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")

# Only system DLLs at run time: the GCC runtime, libstdc++ and winpthread go
# into each module.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")

# Test programs run under wine (64-bit loader).
find_program(QUENZEL_WINE NAMES wine64 wine HINTS /usr/lib/wine)
if(QUENZEL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUENZEL_WINE})
endif()
