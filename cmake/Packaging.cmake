# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Debian packages from CPack (cpack -G DEB in a tree configured with
# -DQUENZEL_PACKAGE_DEB=ON -DCMAKE_INSTALL_PREFIX=/usr, as ./dev package does):
#   libquenzel1       libquenzel.so.1 and libquenzel_engine.so.1
#   libquenzel-dev    the headers, the .pc files and the CMake package
#   quenzel           the CLI, its man page and completions
#   quenzel-plugins   the LV2 bundle, the LADSPA library, the VST3 bundle, the CLAP file
# One install component each (libs, dev, cli, plugins); dpkg-shlibdeps
# finds what they need of the system.
option(QUENZEL_PACKAGE_DEB "Install the Debian packages' copyright and changelog files (for ./dev package)" OFF)

set(CPACK_PACKAGE_NAME quenzel)
set(CPACK_PACKAGE_VENDOR "the Quenzel developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL libs dev cli plugins)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the Quenzel developers <quenzel@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The CLI and the plugins' dependency on libquenzel1 is the component's own
# (=version); dpkg-shlibdeps looks for our libraries in the build tree.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/src)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_COMPONENT_DEV_DEPENDS libs)
set(CPACK_COMPONENT_CLI_DEPENDS libs)

set(quenzel_deb_packages libquenzel1 libquenzel-dev quenzel quenzel-plugins)
set(quenzel_deb_components libs dev cli plugins)
set(quenzel_deb_sections libs libdevel sound sound)
set(quenzel_deb_descriptions
  "exact FIR audio filters (shared libraries)\n The host library libquenzel.so.1 (four C functions, one filter per process)\n and the engine libquenzel_engine.so.1 (as many independent filters as a\n program needs). Every output is bit-identical to the plain single-precision\n convolution loop, whatever the caller's floating-point mode."
  "exact FIR audio filters (development files)\n The C headers quenzel.h and quenzel_engine.h, pkg-config files (quenzel,\n quenzel-engine) and the CMake package (find_package(Quenzel), with the\n targets Quenzel::quenzel and Quenzel::engine) for building against\n libquenzel1."
  "exact FIR audio filters (command-line host)\n The quenzel command filters sound files, designs filters and writes their\n taps and responses, with its man page and bash and zsh completions."
  "exact FIR audio filters (LV2, LADSPA, VST3 and CLAP plugins)\n The Quenzel FIR filter for audio hosts, mono and stereo, as an LV2 bundle\n (quenzel.lv2), LADSPA plugins (quenzel_ladspa.so), a VST3 bundle\n (quenzel.vst3) and a CLAP file (quenzel.clap).")
foreach(package component section description IN ZIP_LISTS
        quenzel_deb_packages quenzel_deb_components quenzel_deb_sections quenzel_deb_descriptions)
  string(TOUPPER ${component} c)
  set(CPACK_DEBIAN_${c}_PACKAGE_NAME ${package})
  set(CPACK_DEBIAN_${c}_PACKAGE_SECTION ${section})
  string(REPLACE "\\n" "\n" description "${description}")
  set(CPACK_COMPONENT_${c}_DESCRIPTION "${description}")
endforeach()
# The shlibs file (only the libraries have a SONAME) and the ldconfig trigger
# Debian's libraries have.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LIBS_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)

if(QUENZEL_PACKAGE_DEB)
  # Debian wants a copyright file and a changelog in each package's doc
  # directory, the changelog compressed the way dh_compress does.
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE quenzel_license_lines)
  set(QUENZEL_DEB_LICENSE_TEXT "")
  foreach(line IN LISTS quenzel_license_lines)
    if(line STREQUAL "")
      string(APPEND QUENZEL_DEB_LICENSE_TEXT " .\n")
    else()
      string(APPEND QUENZEL_DEB_LICENSE_TEXT " ${line}\n")
    endif()
  endforeach()
  string(STRIP "${QUENZEL_DEB_LICENSE_TEXT}" QUENZEL_DEB_LICENSE_TEXT)
  set(QUENZEL_DEB_LICENSE_TEXT " ${QUENZEL_DEB_LICENSE_TEXT}")
  set(QUENZEL_DEB_SOURCE quenzel)
  string(TIMESTAMP QUENZEL_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  find_program(QUENZEL_GZIP gzip REQUIRED)
  foreach(package component IN ZIP_LISTS quenzel_deb_packages quenzel_deb_components)
    set(dir ${PROJECT_BINARY_DIR}/debian/${package})
    if(QUENZEL_WITH_FFT AND component MATCHES "^(libs|cli)$")
      set(QUENZEL_DEB_FFT_NOTE "The sources are MIT. This build of the engine links FFTW 3 (GPL-2+) for its FFT method, so the binaries that link it are distributed under the GPL-2+ as a whole.")
    else()
      set(QUENZEL_DEB_FFT_NOTE "The sources are MIT; nothing in this package links FFTW.")
    endif()
    configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${dir}/copyright @ONLY)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${dir}/changelog @ONLY)
    execute_process(COMMAND ${QUENZEL_GZIP} -9nf ${dir}/changelog COMMAND_ERROR_IS_FATAL ANY)
    install(FILES ${dir}/copyright ${dir}/changelog.gz
      DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  endforeach()
  # Manual pages compressed, as dh_compress leaves them.
  install(CODE "file(GLOB pages \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1/*.1\")
    foreach(page IN LISTS pages)
      execute_process(COMMAND ${QUENZEL_GZIP} -9nf \${page} COMMAND_ERROR_IS_FATAL ANY)
    endforeach()" COMPONENT cli)
endif()

include(CPack)
