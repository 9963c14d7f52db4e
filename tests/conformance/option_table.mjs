// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The npm package's answers to the option table (option_table.py drives
// it): every set through quenzel.design, one JSON line per row with the
// resolved design and a digest of the taps, or the refusal's status and
// field.
//
//   node option_table.mjs PACKAGE_DIR TABLE.json
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [packageDir, tablePath] = process.argv.slice(2);
const { load, QuenzelError } = await import(pathToFileURL(join(resolve(packageDir), 'quenzel.js')).href);
const q = await load();
// The package's names of the options and of the fields a refusal names.
const KEYS = { taps: 'tapCount' };
const FIELDS = { tapCount: 'tap_count', atten: 'attenuation', minimumPhase: 'phase' };

for (const row of JSON.parse(readFileSync(tablePath, 'utf8')).rows) {
  const p = {};
  for (const [key, value] of Object.entries(row.set)) {
    if (key === 'phase') p.minimumPhase = value === 'minimum';
    else p[KEYS[key] ?? key] = value;
  }
  let answer;
  try {
    const d = q.design(p);
    answer = {
      status: 'OK', window: q.windows[d.parameters.window], taps: d.tapCount, beta: d.beta ?? 0,
      latency: d.latency, phase: d.minimumPhase ? 'minimum' : 'linear',
      digest: createHash('sha256').update(new Uint8Array(d.taps.buffer, d.taps.byteOffset, d.taps.byteLength))
        .digest('hex'),
    };
  } catch (e) {
    if (!(e instanceof QuenzelError)) throw e;
    answer = { status: e.statusName, field: FIELDS[e.field] ?? e.field };
  }
  console.log(JSON.stringify(answer));
}
