// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The npm package's minimumPhase under Node, both builds (SIMD and scalar),
// on the linear-phase taps quenzel_minimum_phase_grid wrote, compared bit
// for bit with the minimum-phase taps it wrote beside them.
//   node bench/minimum_phase_grid.mjs build/web/package/quenzel.js TAPS_FILE
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [pkg, file] = process.argv.slice(2);
const { load } = await import(pathToFileURL(resolve(pkg)).href);
const data = readFileSync(file);
let failed = false;
for (const build of ['simd', 'scalar']) {
  const engine = await load({ build });
  let sets = 0, differ = 0, taps = 0;
  const start = Date.now();
  for (let at = 0; at < data.length;) {
    const n = data.readInt32LE(at);
    const h = new Float32Array(data.buffer.slice(data.byteOffset + at + 4, data.byteOffset + at + 4 + 4 * n));
    const m = new Uint32Array(data.buffer.slice(data.byteOffset + at + 4 + 4 * n, data.byteOffset + at + 4 + 8 * n));
    at += 4 + 8 * n;
    const g = new Uint32Array(engine.minimumPhase(h).buffer);
    let d = 0;
    for (let i = 0; i < n; ++i) if (g[i] !== m[i]) ++d;
    ++sets;
    if (d) { ++differ; taps += d; }
  }
  console.log(`${build}: ${sets} sets, ${differ} differ (${taps} taps), ${(Date.now() - start) / 1000} s`);
  failed ||= differ > 0;
}
process.exit(failed ? 1 : 0);
