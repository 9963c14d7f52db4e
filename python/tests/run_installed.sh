#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Installs the package as the README says, into a fresh virtual environment
# that sees the system's numpy and scipy, then runs the suite against that
# install.   run_installed.sh PYTHON SOURCE_DIR WORK_DIR
set -euo pipefail
python=$1
source_dir=$(cd "$2" && pwd)
work=$3

rm -rf "$work"
mkdir -p "$work"
"$python" -m venv --system-site-packages "$work/venv"
venv_python=$work/venv/bin/python

# Offline: everything comes from the system's site-packages.
export PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1
(
  cd "$source_dir"
  . "$work/venv/bin/activate"
  pip install --no-build-isolation ./python
)

# Outside the source tree, so that python/quenzel cannot shadow the install.
cd "$work"
size=$("$venv_python" -c "import quenzel; print(quenzel.design().size)")
if [ "$size" != 45 ]; then
  echo "quenzel.design().size printed '$size', not 45" >&2
  exit 1
fi
exec "$venv_python" -m pytest -p no:cacheprovider -q "$source_dir/python/tests"
