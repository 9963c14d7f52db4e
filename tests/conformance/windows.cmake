# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# The Windows dump of the grid (see CMakeLists.txt here): quenzel_engine.dll
# and Quenzel.dll through their import libraries, under wine, compared with
# the Linux and Node dumps of the Linux tree (./dev test runs full before
# windows). Included by tests/windows.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(quenzel_grid_dir ${CMAKE_BINARY_DIR}/conformance)
add_executable(quenzel_grid_dump ${CMAKE_CURRENT_LIST_DIR}/grid_dump.cpp)
target_link_libraries(quenzel_grid_dump PRIVATE quenzel quenzel_engine quenzel_options)
set_target_properties(quenzel_grid_dump PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

set(QUENZEL_LINUX_GRID_DIR ${PROJECT_SOURCE_DIR}/build/full/conformance
    CACHE PATH "Where the Linux tree's grid dumps are, to compare the Windows build against")
add_test(NAME windows_grid_dump
  COMMAND sh -c "mkdir -p '${quenzel_grid_dir}' && '${Python3_EXECUTABLE}' '${CMAKE_CURRENT_LIST_DIR}/make_grid.py' $('${quenzel_wine}' '$<TARGET_FILE:quenzel_grid_dump>' --names | tr -d '\\r') > '${quenzel_grid_dir}/grid-sets.txt' && '${quenzel_wine}' '$<TARGET_FILE:quenzel_grid_dump>' '${quenzel_grid_dir}/grid-sets.txt' | tr -d '\\r' > '${quenzel_grid_dir}/grid-windows.txt'")
set_tests_properties(windows_grid_dump PROPERTIES
  FIXTURES_REQUIRED wine FIXTURES_SETUP quenzel_grid_windows ENVIRONMENT "${quenzel_wine_env}" TIMEOUT 600)
add_test(NAME windows_grid_identical_bits
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/compare_dumps.py
          linux=${QUENZEL_LINUX_GRID_DIR}/grid-linux.txt windows=${quenzel_grid_dir}/grid-windows.txt
          node=${QUENZEL_LINUX_GRID_DIR}/grid-node.txt)
set_tests_properties(windows_grid_identical_bits PROPERTIES FIXTURES_REQUIRED quenzel_grid_windows TIMEOUT 300)
