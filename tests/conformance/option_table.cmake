# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# The option table (option_table.py) through the CLI, the Python package as
# the python_package test installs it, and the npm package. Included by
# python/CMakeLists.txt with the tests, the last of the three surfaces to be
# configured.
if(QUENZEL_BUILD_APPS AND QUENZEL_BUILD_WEB_TESTS)
  find_program(QUENZEL_NODE node REQUIRED)
  set_tests_properties(python_package PROPERTIES FIXTURES_SETUP quenzel_python_installed)
  add_test(NAME option_table_surfaces
    COMMAND ${CMAKE_CURRENT_BINARY_DIR}/installed/venv/bin/python ${CMAKE_CURRENT_LIST_DIR}/option_table.py
            ${CMAKE_CURRENT_LIST_DIR}/option_table.json $<TARGET_FILE:quenzel_cli> ${QUENZEL_NODE}
            ${CMAKE_BINARY_DIR}/web-page/package)
  set_tests_properties(option_table_surfaces PROPERTIES
    FIXTURES_REQUIRED quenzel_python_installed LABELS web TIMEOUT 300
    ENVIRONMENT "QUENZEL_HOST_LIBRARY=$<TARGET_FILE:quenzel>;QUENZEL_ENGINE_LIBRARY=$<TARGET_FILE:quenzel_engine>")
endif()
