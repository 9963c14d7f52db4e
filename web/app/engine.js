// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The engine this page runs: the module chosen, compiled once and loaded
// here for the script API; the workers get the compiled module, not the file.
import { compile, hasSimd, load } from '../package/quenzel.js';

// "simd" where the browser has SIMD, else "scalar"; ?wasm=scalar (or simd)
// forces one, for comparison and tests.
function chooseBuild(search) {
  const forced = new URLSearchParams(search).get('wasm');
  if (forced === 'scalar' || forced === 'simd') return forced;
  return hasSimd() ? 'simd' : 'scalar';
}
export const build = chooseBuild(location.search);
// Started first, so that its scripts load while the module compiles.
export const designWorker = new Worker(new URL('./design-worker.js', import.meta.url), { type: 'module' });
export const { module } = await compile(build);
export const engine = await load({ module, build });
export const { constants } = engine;
export const KAISER = engine.windowFromName('kaiser');
