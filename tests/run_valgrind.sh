#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Runs every unit test executable of a build tree under valgrind memcheck:
# any invalid access, use of uninitialised memory or leak fails the run.
#
#   tests/run_valgrind.sh [BUILD_DIR]      (default: build/release)
#
# The executables are the GoogleTest binaries CTest knows under
# BUILD_DIR/tests and the plugins' in-process live_change_test (not the
# Windows host tests, not the CLI tests), each with the environment CTest
# gives it. Each runs once, all its cases in one process, several
# executables at a time. VALGRIND_JOBS sets how many (default 4).
#
# Left out, because valgrind's synthetic CPU cannot show them: host FP
# modes (the plugins' flush-to-zero case too). Valgrind keeps only the rounding mode of MXCSR (no FTZ, DAZ,
# exception masks or sticky flags) and ignores the x87 control word. They
# run natively and under ASan in the other presets. Injected allocation
# failures do run here: exports_test fails the library's calloc and malloc
# calls in a link-time wrapper, before they reach valgrind's allocator.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
jobs=${VALGRIND_JOBS:-4}
[ -d "$build/tests" ] || { echo "no test binaries under $build/tests; build it first" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }

build_dir=$(cd "$build" && pwd)
# One line per executable: its path, then the environment CTest sets for it,
# tab-separated.
mapfile -t executables < <(
  ctest --test-dir "$build" --show-only=json-v1 | python3 -c '
import json, os, sys
build = sys.argv[1]
wanted_dirs = {os.path.join(build, "tests")}
wanted_files = {os.path.join(build, "plugins", "tests", "live_change_test")}
seen = set()
for test in json.load(sys.stdin).get("tests", []):
    command = test.get("command") or []
    if not command or not any(a.startswith("--gtest_filter") for a in command[1:]):
        continue
    exe = os.path.realpath(command[0])
    if (os.path.dirname(exe) in wanted_dirs or exe in wanted_files) and exe not in seen:
        seen.add(exe)
        environment = next((p["value"] for p in test.get("properties", [])
                            if p["name"] == "ENVIRONMENT"), [])
        print("\t".join([exe] + environment))
' "$build_dir")

[ ${#executables[@]} -gt 0 ] || { echo "no unit test executables found in $build" >&2; exit 2; }

# Per executable: a GoogleTest filter of the cases left out (see above).
declare -A excluded=(
  [fp_mode_test]='-Modes/HostModeTest.*'
  # The plugins' flush-to-zero case; the fast method's, whose reference is
  # 1.2 billion multiply-adds, and the spike measurement's twelve seconds of
  # audio: minutes on valgrind's CPU, through paths the other cases take.
  [live_change_test]='-HostFloatingPointMode.*:FastMethod.*:Hosts/Spike.*'
  # The references in long double: valgrind computes the x87's 80-bit
  # arithmetic in 64-bit doubles, so sinl, cosl, expl and logl are not the
  # references there that they are on the real CPU.
  [sine_cosine_test]='-LibrarySineCosine.SampleMatchesLongDoubleRounded:LibraryDoubleMaths.*'
)
# Executables left out whole: every case sets a host FP mode.
declare -A skipped=(
  [host_fp_environment_test]=1
  [caller_denormal_mode_test]=1
)
suppressions=$PWD/tests/valgrind.supp

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

run_one() {
  local exe=$1 log=$2 filter=$3
  shift 3
  local start=$SECONDS
  if env "$@" valgrind --tool=memcheck --error-exitcode=1 --leak-check=full \
       --errors-for-leak-kinds=definite,indirect --suppressions="$suppressions" --quiet \
       "$exe" --gtest_brief=1 ${filter:+"--gtest_filter=$filter"} >"$log" 2>&1; then
    echo "ok     $(basename "$exe") ($((SECONDS - start)) s)"
  else
    echo "FAILED $(basename "$exe") ($((SECONDS - start)) s)"
    touch "$log.failed"
  fi
}

echo "valgrind memcheck: ${#executables[@]} unit test executables, $jobs at a time"
for line in "${executables[@]}"; do
  IFS=$'\t' read -r -a fields <<<"$line"
  exe=${fields[0]}
  name=$(basename "$exe")
  [ -z "${skipped[$name]:-}" ] || continue
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$exe" "$logs/$name.log" "${excluded[$name]:-}" "${fields[@]:1}" &
done
wait

status=0
for failed in "$logs"/*.failed; do
  [ -e "$failed" ] || continue
  status=1
  echo "==== ${failed%.failed}" | sed "s|$logs/||"
  cat "${failed%.failed}"
done
exit $status
