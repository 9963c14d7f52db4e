#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Fails unless the library defines exactly the four entry points dynamically.
set -euo pipefail
actual=$(nm -D --defined-only "$1" | awk '{print $3}' | sort)
expected=$(printf '%s\n' fnApplyFilterCallback fnFiltersGetParameters fnFiltersSendCommand fnFiltersSetParameters)
if [ "$actual" != "$expected" ]; then
  echo "exported symbols differ:"; diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi
echo "exports: $(echo $actual)"
