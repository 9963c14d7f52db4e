# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# cmake --install: the headers, libquenzel.so and libquenzel_engine.so with
# their SONAME links, a CMake package (find_package(Quenzel) ->
# Quenzel::quenzel, Quenzel::engine) and a pkg-config file for each library.
# The command-line host, plugins and Python package install their own parts.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Install components, one per Debian package (cmake/debian/*/control): host
# (libquenzel.so.1), engine (libquenzel_engine.so.1), dev (everything to
# build against them).
install(TARGETS quenzel EXPORT QuenzelTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT host NAMELINK_COMPONENT dev
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS quenzel_engine EXPORT QuenzelTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT engine NAMELINK_COMPONENT dev
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/quenzel.h ${PROJECT_SOURCE_DIR}/include/quenzel_engine.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
# Quenzel::engine, not Quenzel::quenzel_engine.
set_target_properties(quenzel_engine PROPERTIES EXPORT_NAME engine)

set(QUENZEL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quenzel)
install(EXPORT QuenzelTargets NAMESPACE Quenzel:: DESTINATION ${QUENZEL_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/QuenzelConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QuenzelConfig.cmake INSTALL_DESTINATION ${QUENZEL_CMAKE_DIR})
# One ABI per major version: the SONAME carries it.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuenzelConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuenzelConfig.cmake ${PROJECT_BINARY_DIR}/QuenzelConfigVersion.cmake
  DESTINATION ${QUENZEL_CMAKE_DIR} COMPONENT dev)

# Installed into /usr (the Debian packages), the .pc files name /usr, so
# that pkg-config leaves out the system's own -L and -I and the flags are
# plain -lquenzel_engine. Elsewhere pkg-config resolves ${pcfiledir} itself,
# so the installed tree can move (cmake --install --prefix).
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(QUENZEL_PC_PREFIX /usr)
else()
  file(RELATIVE_PATH quenzel_pc_up
    ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
  string(REGEX REPLACE "/$" "" quenzel_pc_up "${quenzel_pc_up}")
  set(QUENZEL_PC_PREFIX "\${pcfiledir}/${quenzel_pc_up}")
endif()
foreach(pc quenzel quenzel-engine)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
endforeach()
