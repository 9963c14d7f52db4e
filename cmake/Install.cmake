# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# cmake --install: the headers, libquenzel.so and libquenzel_engine.so with
# their SONAME links, a CMake package (find_package(Quenzel) ->
# Quenzel::quenzel, Quenzel::engine) and a pkg-config file for each library.
# The command-line host, plugins and Python package install their own parts.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Install components, one per Debian package (cmake/Packaging.cmake): libs
# (the shared libraries), dev (everything to build against them).
install(TARGETS quenzel quenzel_engine EXPORT QuenzelTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libs NAMELINK_COMPONENT dev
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

# pkg-config resolves ${pcfiledir} itself, so the installed tree can move.
file(RELATIVE_PATH QUENZEL_PC_PREFIX
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" QUENZEL_PC_PREFIX "${QUENZEL_PC_PREFIX}")
foreach(pc quenzel quenzel-engine)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
endforeach()
