# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# The Windows build's plugin tests: our CLAP and VST3 test hosts, built for
# Windows and run under wine against the Windows modules, the engine's
# output (quenzel_engine.dll) their reference. tests/windows makes the wine
# prefix (the fixture `wine`) and GoogleTest.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR OR NOT TARGET gtest)
  return()
endif()
set(quenzel_plugin_wine_env
  WINEPREFIX=${PROJECT_BINARY_DIR}/tests/windows/wineprefix
  WINEDEBUG=-all
  WINEDLLOVERRIDES=mscoree,mshtml=)
foreach(format clap vst3)
  set(host ${format}_host_test)
  add_executable(${host} ${host}.cpp)
  string(TOUPPER ${format} upper)
  target_include_directories(${host} SYSTEM PRIVATE ${QUENZEL_${upper}_INCLUDE_DIR})
  target_include_directories(${host} PRIVATE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/plugins)
  target_link_libraries(${host} PRIVATE quenzel_engine gtest quenzel_options)
  # Beside quenzel_engine.dll, which LoadLibrary then finds.
  set_target_properties(${host} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  add_dependencies(${host} quenzel_${format})
  add_test(NAME windows_${format}_host COMMAND ${host} $<TARGET_FILE:quenzel_${format}>)
  set_tests_properties(windows_${format}_host PROPERTIES
    FIXTURES_REQUIRED wine ENVIRONMENT "${quenzel_plugin_wine_env}" TIMEOUT 180 LABELS plugin-hosts)
endforeach()
