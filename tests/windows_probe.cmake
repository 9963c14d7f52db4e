# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# The Linux half of the Windows cross-platform comparison: the probe of
# tests/windows/probe, linked against libquenzel.so. Its report is what the
# windows tree compares Quenzel.dll against.
add_executable(quenzel_probe ${CMAKE_CURRENT_LIST_DIR}/windows/probe/probe.cpp)
target_link_libraries(quenzel_probe PRIVATE quenzel quenzel_options)
# The probe checks its own streams against the reference loop as it goes.
add_test(NAME probe_report
  COMMAND sh -c "$<TARGET_FILE:quenzel_probe> report > probe-linux.txt")
