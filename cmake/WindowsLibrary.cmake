# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Quenzel.dll: the library's objects, DllMain, the export table of
# quenzel.def and the module resources; quenzel_engine.dll beside it, with
# the engine's interface. Included from src/CMakeLists.txt.
enable_language(RC)

# The system interpreter; the icon script needs nothing beyond the standard library.
find_program(QUENZEL_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(QUENZEL_PYTHON3 NAMES python3 REQUIRED)

# The icon is drawn by a script, not by hand, so every build has the same bytes.
set(quenzel_icon ${CMAKE_CURRENT_BINARY_DIR}/res/quenzel.ico)
add_custom_command(
  OUTPUT ${quenzel_icon}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/res
  COMMAND ${QUENZEL_PYTHON3} ${PROJECT_SOURCE_DIR}/res/make_icon.py ${quenzel_icon}
  DEPENDS ${PROJECT_SOURCE_DIR}/res/make_icon.py
  COMMENT "Drawing the icon group (quenzel.ico)"
  VERBATIM)
add_custom_target(quenzel_icon DEPENDS ${quenzel_icon})

set(quenzel_rc ${PROJECT_SOURCE_DIR}/res/quenzel.rc)
# The engine's version block carries the project's version.
set(quenzel_engine_rc ${PROJECT_BINARY_DIR}/res/quenzel_engine.rc)
configure_file(${PROJECT_SOURCE_DIR}/res/quenzel_engine.rc.in ${quenzel_engine_rc} @ONLY)

# Every aligned vector move assembled as its unaligned twin, whatever the
# cache's CMAKE_CXX_FLAGS say (the toolchain file sets it only as a default):
# Win64 guarantees 16-byte stack alignment, and a ymm or zmm spill with
# vmovaps faults at one of the two stack phases.
# No exceptions: the library throws and catches nothing, and code that could
# would pull the C++ runtime's exception machinery into the DLLs, whose
# emergency pool is allocated at every load and never freed.
set(quenzel_dll_compile_options -Wa,-muse-unaligned-vector-move -fno-exceptions)
# The plugin modules' own copy of the engine too: its FFT has AVX2 and AVX-512 paths.
set(quenzel_dll_objects quenzel_core quenzel_host quenzel_engine_objects)
if(TARGET quenzel_engine_embedded)
  list(APPEND quenzel_dll_objects quenzel_engine_embedded)
endif()
foreach(objects ${quenzel_dll_objects})
  target_compile_options(${objects} PRIVATE ${quenzel_dll_compile_options})
endforeach()

# Every DLL of the library: its entry point, its export table and, for
# Quenzel.dll, the module resources, over the library's objects. The .def
# file alone decides the export table; nothing is exported automatically
# (the static runtime included). The timestamp is left out so that the same
# sources give the same DLL; symbols and the runtime's debug sections are
# stripped, as a shipped DLL is. The linker map beside each DLL records what
# the static runtime contributed (tests/windows/check_no_exception_runtime.sh
# reads it).
#   quenzel_windows_dll(TARGET host|engine DIRECTORY [FORCED_PATH])
# FORCED_PATH (Reference or Sse2) is for test builds only: DllMain then
# makes every block take that kernel whatever the CPU offers.
function(quenzel_windows_dll target kind directory)
  set(src ${PROJECT_SOURCE_DIR}/src)
  if(kind STREQUAL "host")
    set(output_name Quenzel)
    set(def ${src}/host/quenzel.def)
    add_library(${target} SHARED ${src}/host/dllmain_windows.cpp ${def} ${PROJECT_SOURCE_DIR}/res/quenzel.rc)
    add_dependencies(${target} quenzel_icon)
    target_link_libraries(${target} PRIVATE quenzel_core quenzel_host quenzel_options)
    # windres finds resource_ids.h beside the script and the icon in the build tree.
    target_include_directories(${target} PRIVATE
      $<$<COMPILE_LANGUAGE:RC>:${PROJECT_SOURCE_DIR}/res;${PROJECT_BINARY_DIR}/src/res>)
  else()
    set(output_name quenzel_engine)
    set(def ${src}/engine/quenzel_engine.def)
    add_library(${target} SHARED ${src}/engine/dllmain_windows.cpp ${def} ${quenzel_engine_rc})
    target_link_libraries(${target} PRIVATE quenzel_core quenzel_engine_objects quenzel_options)
  endif()
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wa,-muse-unaligned-vector-move -fno-exceptions>)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:include>)
  if(ARGC GREATER 3)
    target_compile_definitions(${target} PRIVATE QUENZEL_FORCED_CONVOLVE_PATH=${ARGV3})
  endif()
  target_link_options(${target} PRIVATE
    -static-libgcc -static-libstdc++ -static -s
    LINKER:--exclude-all-symbols
    LINKER:--no-insert-timestamp
    LINKER:--no-undefined
    LINKER:-Map=${directory}/${output_name}.map)
  # The DLL and its import library (usable by MSVC link and by the GNU
  # linker), beside the test programs so the loader finds the DLL by name.
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${output_name}
    PREFIX ""
    IMPORT_PREFIX ""
    IMPORT_SUFFIX ".lib"
    RUNTIME_OUTPUT_DIRECTORY ${directory}
    ARCHIVE_OUTPUT_DIRECTORY ${directory}
    LINK_DEPENDS ${def}
    ADDITIONAL_CLEAN_FILES ${directory}/${output_name}.map)
endfunction()

set_source_files_properties(${quenzel_rc} PROPERTIES
  OBJECT_DEPENDS "${quenzel_icon};${PROJECT_SOURCE_DIR}/res/resource_ids.h")

quenzel_windows_dll(quenzel host ${PROJECT_BINARY_DIR}/bin)
quenzel_windows_dll(quenzel_engine engine ${PROJECT_BINARY_DIR}/bin)

# Test builds of both DLLs, one per narrower kernel path, each in a directory
# of its own under bin/ with the shipped names: the Windows tests run against
# them too, so that the paths a CPU without AVX2 takes are tested through
# the DLL. Never installed.
if(QUENZEL_BUILD_TESTS)
  foreach(path Reference Sse2)
    string(TOLOWER ${path} dir)
    quenzel_windows_dll(quenzel_kernel_${dir} host ${PROJECT_BINARY_DIR}/bin/kernel-${dir} ${path})
    quenzel_windows_dll(quenzel_engine_kernel_${dir} engine ${PROJECT_BINARY_DIR}/bin/kernel-${dir} ${path})
  endforeach()
endif()
