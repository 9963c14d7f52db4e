# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# cmake -P: installs the build tree into a fresh prefix, checks the layout,
# then builds and runs the consumers (the host library from C, the engine from
# C and C++) against it, through the CMake package and through pkg-config.
# Variables: BUILD_DIR, WORK_DIR, CONSUMER_DIR, GENERATOR, C_COMPILER,
# CXX_COMPILER, FLAGS and LINK_FLAGS (the sanitizer flags the library was
# built with, ;-lists), CLI (ON when the command-line host is installed).
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

set(expected include/quenzel.h include/quenzel_engine.h lib/libquenzel.so lib/libquenzel.so.1
    lib/libquenzel_engine.so lib/libquenzel_engine.so.1 lib/pkgconfig/quenzel.pc
    lib/pkgconfig/quenzel-engine.pc lib/cmake/Quenzel/QuenzelConfig.cmake
    lib/cmake/Quenzel/QuenzelConfigVersion.cmake)
if(CLI)
  list(APPEND expected bin/quenzel)
endif()
foreach(file ${expected})
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
foreach(library quenzel quenzel_engine)
  file(READ_SYMLINK ${prefix}/lib/lib${library}.so link)
  if(NOT link STREQUAL "lib${library}.so.1")
    message(FATAL_ERROR "lib${library}.so should point at the SONAME lib${library}.so.1, not ${link}")
  endif()
endforeach()

list(JOIN FLAGS " " flags)
list(JOIN LINK_FLAGS " " link_flags)
foreach(way cmake pkgconfig)
  set(build ${WORK_DIR}/consumer-${way})
  if(way STREQUAL "pkgconfig")
    set(env ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/lib/pkgconfig)
    set(option -DUSE_PKG_CONFIG=ON)
  else()
    set(env ${CMAKE_COMMAND} -E env --unset=PKG_CONFIG_PATH)
    set(option -DCMAKE_PREFIX_PATH=${prefix})
  endif()
  run(${env} ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${build} -G ${GENERATOR}
      -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
      "-DCMAKE_C_FLAGS=${flags}" "-DCMAKE_CXX_FLAGS=${flags}" "-DCMAKE_EXE_LINKER_FLAGS=${link_flags}"
      ${option})
  run(${CMAKE_COMMAND} --build ${build})
  foreach(consumer host_consumer engine_consumer_c engine_consumer_cpp)
    run(${build}/${consumer})
    message(STATUS "${way}: ${last_output}")
  endforeach()
endforeach()

if(CLI)
  # The installed program finds the installed library through its RUNPATH.
  run(${prefix}/bin/quenzel design)
  if(NOT last_output MATCHES "taps: +45")
    message(FATAL_ERROR "the installed quenzel did not design the default filter:\n${last_output}")
  endif()
endif()
