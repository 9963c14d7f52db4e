#!/usr/bin/env bash
# Runs every unit test executable of a build tree under valgrind memcheck:
# any invalid access, use of uninitialised memory or leak fails the run.
#
#   tests/run_valgrind.sh [BUILD_DIR]      (default: build/release)
#
# The executables are the GoogleTest binaries CTest knows under
# BUILD_DIR/tests (not the Windows host tests, not the CLI tests). Each runs
# once, all its cases in one process, several executables at a time.
# VALGRIND_JOBS sets how many (default 4).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
jobs=${VALGRIND_JOBS:-4}
[ -d "$build/tests" ] || { echo "no test binaries under $build/tests; build it first" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }

tests_dir=$(cd "$build/tests" && pwd)
mapfile -t executables < <(
  ctest --test-dir "$build" --show-only=json-v1 | python3 -c '
import json, os, sys
tests_dir = sys.argv[1]
seen = set()
for test in json.load(sys.stdin).get("tests", []):
    command = test.get("command") or []
    if not command or not any(a.startswith("--gtest_filter") for a in command[1:]):
        continue
    exe = os.path.realpath(command[0])
    if os.path.dirname(exe) == tests_dir and exe not in seen:
        seen.add(exe)
        print(exe)
' "$tests_dir")

[ ${#executables[@]} -gt 0 ] || { echo "no unit test executables found in $build" >&2; exit 2; }

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

run_one() {
  local exe=$1 log=$2
  local start=$SECONDS
  if valgrind --tool=memcheck --error-exitcode=1 --leak-check=full \
       --errors-for-leak-kinds=definite,indirect --quiet \
       "$exe" --gtest_brief=1 >"$log" 2>&1; then
    echo "ok     $(basename "$exe") ($((SECONDS - start)) s)"
  else
    echo "FAILED $(basename "$exe") ($((SECONDS - start)) s)"
    cat "$log"
    return 1
  fi
}
export -f run_one

echo "valgrind memcheck: ${#executables[@]} unit test executables, $jobs at a time"
status=0
printf '%s\n' "${executables[@]}" |
  xargs -P "$jobs" -I{} bash -c 'run_one "$1" "$2/$(basename "$1").log"' _ {} "$logs" || status=1
exit $status
