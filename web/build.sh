#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Builds the design page into OUT/site (default build/web/site): the two
# WebAssembly modules with Debian's emscripten, uPlot from the npm lock, and
# the page's own files; and the npm package into OUT/package, packed by
# `npm pack` as OUT/quenzel-VERSION.tgz. Incremental: a second run only copies.
#   web/build.sh [--kernel-tests] [OUT]
# --kernel-tests also builds OUT/wasm/quenzel_wasm_kernels_test.js, the
# library's kernel unit tests for wasm, run under Node.
set -euo pipefail
web=$(cd "$(dirname "$0")" && pwd)
kernel_tests=OFF
if [ "${1:-}" = --kernel-tests ]; then
  kernel_tests=ON
  shift
fi
out=$(mkdir -p "${1:-$web/../build/web}" && cd "${1:-$web/../build/web}" && pwd)

for tool in emcmake emcc npm node; do
  command -v "$tool" >/dev/null || { echo "web/build.sh needs $tool (./dev deps installs emscripten and npm)" >&2; exit 1; }
done

# Debian's emscripten loads acorn from Debian's node modules, which a
# Node.js from elsewhere does not search.
if [ -z "${NODE_PATH:-}" ]; then
  for dir in $(dpkg -L node-acorn 2>/dev/null | sed -n 's|/acorn/package\.json$||p') /usr/share/nodejs /usr/lib/nodejs; do
    [ -f "$dir/acorn/package.json" ] && { export NODE_PATH=$dir; break; }
  done
fi

# Front-end packages: exactly the lock, installed beside the build, so the
# source tree stays clean and a fresh machine gets the same versions.
npm_dir=$out/npm
mkdir -p "$npm_dir"
if ! cmp -s "$web/package-lock.json" "$npm_dir/package-lock.json" || [ ! -d "$npm_dir/node_modules" ]; then
  cp "$web/package.json" "$web/package-lock.json" "$npm_dir/"
  (cd "$npm_dir" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
fi

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
targets=(quenzel quenzel-scalar)
if [ ! -f "$out/wasm/CMakeCache.txt" ] ||
   ! grep -q "^QUENZEL_WEB_KERNEL_TESTS:BOOL=$kernel_tests$" "$out/wasm/CMakeCache.txt"; then
  emcmake cmake -S "$web" -B "$out/wasm" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DQUENZEL_WEB_KERNEL_TESTS=$kernel_tests >/dev/null
fi
[ "$kernel_tests" = ON ] && targets+=(quenzel_wasm_kernels_test)
jobs=$(nproc 2>/dev/null || echo 2); [ "$jobs" -gt 8 ] && jobs=8  # a shared machine: 8 at most
cmake --build "$out/wasm" --target "${targets[@]}" -j "${QUENZEL_WEB_JOBS:-$jobs}"

# The npm package: its sources, the two modules, and the library's version.
package=$out/package
mkdir -p "$package"
cp "$web"/package/quenzel.js "$web"/package/quenzel.d.ts "$web"/package/worklet.js "$web/../LICENSE" "$package/"
cp "$out"/wasm/quenzel.wasm "$out"/wasm/quenzel-scalar.wasm "$package/"
version=$(sed -n 1p "$web/../VERSION" 2>/dev/null || true)
[ -n "$version" ] || version=$(sed -n 's/^project(Quenzel VERSION \([0-9.]*\).*/\1/p' "$web/../CMakeLists.txt")
node -e 'const fs = require("fs"); const [from, to, v] = process.argv.slice(1);
  const p = JSON.parse(fs.readFileSync(from, "utf8")); p.version = v;
  fs.writeFileSync(to, JSON.stringify(p, null, 2) + "\n");' "$web/package/package.json" "$package/package.json" "$version"
sed -n '/^## The npm package/,/^## /p' "$web/../docs/web.md" | sed -e '$d' -e '1s/^## The npm package/# quenzel/' > "$package/README.md"
(cd "$out" && npm pack "$package" --pack-destination "$out" --loglevel=error >/dev/null)

site=$out/site
mkdir -p "$site/app" "$site/vendor" "$site/package"
cp "$web/index.html" "$web/style.css" "$site/"
cp "$web"/app/*.js "$site/app/"
cp "$npm_dir/node_modules/uplot/dist/uPlot.esm.js" "$npm_dir/node_modules/uplot/dist/uPlot.min.css" "$site/vendor/"
cp "$package"/quenzel.js "$package"/worklet.js "$package"/quenzel.wasm "$package"/quenzel-scalar.wasm "$site/package/"
echo "page: $site/index.html"
echo "package: $out/quenzel-$version.tgz"
