#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# The npm package's tests: installs the tarball `npm pack` made into a fresh
# folder (offline: it has no dependencies), then runs Node's test runner there.
#   web/package/test/run.sh TARBALL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tarball=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/quenzel-npm-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
# The licence travels with the code: npm shows it, and MIT asks for it.
# (grep reads the whole listing: -q would close the pipe on tar.)
tar -tzf "$tarball" | grep -x package/LICENSE >/dev/null || { echo "FAIL: $1 carries no package/LICENSE" >&2; exit 1; }
echo '{"name": "quenzel-package-test", "private": true, "type": "module"}' > package.json
npm install --offline --no-audit --no-fund --loglevel=error "$tarball" >/dev/null
cp "$here/quenzel.test.js" .
node --test quenzel.test.js
