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

set(quenzel_def ${CMAKE_CURRENT_SOURCE_DIR}/state/quenzel.def)
set(quenzel_rc ${PROJECT_SOURCE_DIR}/res/quenzel.rc)

# Every aligned vector move assembled as its unaligned twin, whatever the
# cache's CMAKE_CXX_FLAGS say (the toolchain file sets it only as a default):
# Win64 guarantees 16-byte stack alignment, and a ymm spill with vmovaps
# faults at one of the two stack phases.
foreach(objects quenzel_core quenzel_host quenzel_engine_objects)
  target_compile_options(${objects} PRIVATE -Wa,-muse-unaligned-vector-move)
endforeach()

add_library(quenzel SHARED
  state/dllmain_windows.cpp
  ${quenzel_def}
  ${quenzel_rc})
add_dependencies(quenzel quenzel_icon)
target_link_libraries(quenzel PRIVATE quenzel_core quenzel_host quenzel_options)
target_compile_options(quenzel PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wa,-muse-unaligned-vector-move>)
target_include_directories(quenzel PUBLIC
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:include>)
# windres finds resource_ids.h beside the script and the icon in the build tree.
target_include_directories(quenzel PRIVATE
  $<$<COMPILE_LANGUAGE:RC>:${PROJECT_SOURCE_DIR}/res;${CMAKE_CURRENT_BINARY_DIR}/res>)
set_source_files_properties(${quenzel_rc} PROPERTIES
  OBJECT_DEPENDS "${quenzel_icon};${PROJECT_SOURCE_DIR}/res/resource_ids.h")

# The .def file alone decides the export table; nothing is exported
# automatically (the static runtime included). The timestamp is left out so
# that the same sources give the same DLL; symbols and the runtime's debug
# sections are stripped, as a shipped DLL is.
target_link_options(quenzel PRIVATE
  -static-libgcc -static-libstdc++ -static -s
  LINKER:--exclude-all-symbols
  LINKER:--no-insert-timestamp
  LINKER:--no-undefined)

# Quenzel.dll and its import library Quenzel.lib (usable by MSVC link and by
# the GNU linker), beside the test programs so the loader finds the DLL by name.
set_target_properties(quenzel PROPERTIES
  OUTPUT_NAME Quenzel
  PREFIX ""
  IMPORT_PREFIX ""
  IMPORT_SUFFIX ".lib"
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin
  ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin
  LINK_DEPENDS ${quenzel_def})

# quenzel_engine.dll and its import library quenzel_engine.lib: the same
# static runtime and link rules, the export table of quenzel_engine.def.
set(quenzel_engine_def ${CMAKE_CURRENT_SOURCE_DIR}/engine/quenzel_engine.def)
add_library(quenzel_engine SHARED engine/dllmain_windows.cpp ${quenzel_engine_def})
target_link_libraries(quenzel_engine PRIVATE quenzel_core quenzel_engine_objects quenzel_options)
target_compile_options(quenzel_engine PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wa,-muse-unaligned-vector-move>)
target_include_directories(quenzel_engine PUBLIC
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:include>)
target_link_options(quenzel_engine PRIVATE
  -static-libgcc -static-libstdc++ -static -s
  LINKER:--exclude-all-symbols
  LINKER:--no-insert-timestamp
  LINKER:--no-undefined)
set_target_properties(quenzel_engine PROPERTIES
  PREFIX ""
  IMPORT_PREFIX ""
  IMPORT_SUFFIX ".lib"
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin
  ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin
  LINK_DEPENDS ${quenzel_engine_def})
