#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Each plugin module defines its format's entry points alone (one
# descriptor function; for VST3 the factory and the module's entry and
# exit), and needs no library of ours at run time.
#   plugin_exports.sh LV2 LADSPA [CLAP [VST3]]
set -euo pipefail
check() {  # MODULE SYMBOL
  local actual
  actual=$(nm -D --defined-only "$1" | awk '{print $3}' | sort | xargs)
  echo "$(basename "$1") exports: $actual"
  [ "$actual" = "$2" ] || { echo "FAIL: expected only $2"; exit 1; }
  if ldd "$1" | grep -q quenzel; then echo "FAIL: $1 links a Quenzel library"; ldd "$1"; exit 1; fi
}
check "$1" lv2_descriptor
check "$2" ladspa_descriptor
if [ -n "${3:-}" ]; then check "$3" clap_entry; fi
if [ -n "${4:-}" ]; then check "$4" "GetPluginFactory ModuleEntry ModuleExit"; fi
