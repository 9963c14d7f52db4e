// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The npm package's half of the grid comparison (grid_dump.cpp is the
// native one): every request of the grid through quenzel.design, in the
// dump format compare_dumps.py reads.
//
//   node grid_dump.mjs PACKAGE_DIR GRID > DUMP
import { readFileSync, writeSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [packageDir, gridPath] = process.argv.slice(2);
const { load, QuenzelError } = await import(pathToFileURL(join(resolve(packageDir), 'quenzel.js')).href);
const q = await load();
const GIVEN = { window: 1, tapCount: 2, beta: 4, atten: 8 };

const word = new DataView(new ArrayBuffer(8));
const f32 = (hex) => { word.setUint32(0, parseInt(hex, 16)); return word.getFloat32(0); };
const f64 = (hex) => { word.setBigUint64(0, BigInt(`0x${hex}`)); return word.getFloat64(0); };
const hex32 = (v) => { word.setFloat32(0, v); return word.getUint32(0).toString(16).padStart(8, '0'); };

const lines = readFileSync(gridPath, 'utf8').trim().split('\n');
const count = Number(lines[0].split(' ')[1]);
let out = `sets ${count}\n`;
const flush = () => { writeSync(1, out); out = ''; };
for (let i = 0; i < count; ++i) {
  const w = lines[i + 1].split(' ');
  const given = Number(w[8]);
  const p = {
    channels: Number(w[0]), type: Number(w[1]), fs: f32(w[3]), fc1: f32(w[4]), fc2: f32(w[5]), gain: f32(w[6]),
    df: f32(w[7]), minimumPhase: w[12] === '1',
  };
  // A window not given is the package's default, as the record's is.
  if (given & GIVEN.window || !(given & (GIVEN.beta | GIVEN.atten))) p.window = Number(w[2]);
  if (given & GIVEN.tapCount) p.tapCount = Number(w[9]);
  if (given & GIVEN.beta) p.beta = f32(w[10]);
  if (given & GIVEN.atten) p.atten = f64(w[11]);
  let status = 'OK';
  let taps = new Float32Array(0);
  try {
    taps = q.design(p).taps;
  } catch (e) {
    if (!(e instanceof QuenzelError)) throw e;
    status = e.statusName;
  }
  out += `${i} engine ${status} ${taps.length}`;
  for (const v of taps) out += ` ${hex32(v)}`;
  out += '\n';
  if (out.length > 1 << 20) flush();
}
flush();
