// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The npm package as a user installs it (imported by its name from the
// packed tarball), under Node's test runner, against the native engine: the
// command-line host `quenzel` designs and filters the same sets.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { compile, load, QuenzelError } from 'quenzel';

const cli = process.env.QUENZEL_CLI;
const header = readFileSync(process.env.QUENZEL_ENGINE_HEADER, 'utf8');
const version = readFileSync(process.env.QUENZEL_VERSION_FILE, 'utf8').trim();
const work = mkdtempSync(join(tmpdir(), 'quenzel-npm-'));
process.on('exit', () => rmSync(work, { recursive: true, force: true }));

const engines = { simd: await load({ build: 'simd' }), scalar: await load({ build: 'scalar' }) };
const q = engines.simd;

const bits = (a) => new Uint32Array(a.buffer, a.byteOffset, a.length);
const sameBits = (a, b) => a.length === b.length && bits(a).every((v, i) => v === bits(b)[i]);

// A float WAV of interleaved samples, read back as the CLI wrote it.
function wavFloats(path) {
  const b = readFileSync(path);
  const v = new DataView(b.buffer, b.byteOffset, b.byteLength);
  for (let at = 12; at + 8 <= b.length;) {
    const size = v.getUint32(at + 4, true);
    if (b.toString('latin1', at, at + 4) === 'data') return new Float32Array(b.buffer.slice(b.byteOffset + at + 8, b.byteOffset + at + 8 + size));
    at += 8 + size + (size & 1);
  }
  throw new Error(`${path}: no data chunk`);
}

const cliTaps = (args) => {
  const out = join(work, 'taps.txt');
  execFileSync(cli, ['design', '-q', ...args, '--save-taps', out]);
  return Float32Array.from(readFileSync(out, 'utf8').trim().split('\n'), Number);
};

test('loads in Node, both builds, with the library version and kernels', async () => {
  assert.equal(q.version, version);
  assert.equal(engines.simd.kernel, 'wasm_simd');
  assert.equal(engines.scalar.kernel, 'reference');
  const { build } = await compile('auto');
  assert.equal(build, 'simd', 'Node 20 validates wasm SIMD');
});

test('status codes, constants and names are the header\'s', () => {
  const statuses = header.slice(header.indexOf('typedef enum QuenzelStatus {'), header.indexOf('} QuenzelStatus;'));
  const codes = Object.fromEntries([...statuses.matchAll(/QUENZEL_([A-Z_0-9]+) = (\d+)/g)].map((m) => [m[1], Number(m[2])]));
  assert.deepEqual({ ...q.status }, codes);
  for (const [name, value] of Object.entries(q.constants)) {
    const m = header.match(new RegExp(`#define QUENZEL_${name} ([0-9.]+)f?\\b`));
    assert.ok(m, `QUENZEL_${name} is in the header`);
    assert.equal(value, Math.fround(Number(m[1])), name);
  }
  assert.deepEqual([...q.windows], ['hamming', 'hann', 'blackman', 'rectangular', 'kaiser']);
  assert.deepEqual([...q.types], ['lowpass', 'highpass', 'bandpass', 'bandstop']);
});

const SETS = [
  [{}, []],
  [{ type: 'highpass', window: 'Kaiser', fs: 48000, fc1: 1000, df: 300 }, ['--type', 'highpass', '--window', 'kaiser', '--fs', '48000', '--fc1', '1000', '--df', '300']],
  [{ type: 2, window: 0, fs: 96000, fc1: 300, fc2: 3400, df: 200, gain: 2 }, ['--type', 'bandpass', '--window', 'hamming', '--fs', '96000', '--fc1', '300', '--fc2', '3400', '--df', '200', '--gain', '2']],
  [{ type: 'BANDSTOP', window: 'blackman', fc1: 2000, fc2: 5000, df: 500 }, ['--type', 'bandstop', '--window', 'blackman', '--fc1', '2000', '--fc2', '5000', '--df', '500']],
  [{ window: 'kaiser', tapCount: 101, beta: 8.5 }, ['--window', 'kaiser', '--taps', '101', '--beta', '8.5']],
  [{ window: 'kaiser', beta: 3 }, null],
  [{ atten: 80, df: 1000 }, ['--atten', '80', '--df', '1000']],
];

test('designs what the native engine designs', () => {
  for (const [p, args] of SETS) {
    const d = q.design(p);
    assert.equal(d.latency, (d.taps.length - 1) / 2);
    for (const engine of Object.values(engines)) assert.ok(sameBits(engine.design(p).taps, d.taps), 'both builds design the same bits');
    if (!args) continue;
    const want = cliTaps(args);
    assert.equal(d.taps.length, want.length, JSON.stringify(p));
    const peak = Math.max(...want.map(Math.abs));
    const worst = Math.max(...want.map((v, i) => Math.abs(v - d.taps[i])));
    assert.ok(worst <= 1e-6 * peak, `${JSON.stringify(p)}: ${worst}`);
  }
  // β alone keeps the host's tap count and shapes the window.
  const host = q.design({ window: 'kaiser' });
  const shaped = q.design({ window: 'kaiser', beta: 3 });
  assert.equal(shaped.taps.length, host.taps.length);
  assert.ok(!sameBits(shaped.taps, host.taps));
  assert.equal(shaped.beta, 3);
});

const REFUSED = [
  [{ type: 'notch' }, 'BAD_TYPE', 'type'],
  [{ type: 1.5 }, 'BAD_TYPE', 'type'],
  [{ window: 'gauss' }, 'BAD_WINDOW', 'window'],
  [{ channels: 2 ** 32 + 1 }, 'BAD_CHANNELS', 'channels'],
  [{ channels: 0 }, 'BAD_CHANNELS', 'channels'],
  [{ fs: '44100' }, 'BAD_FS', 'fs'],
  [{ fc1: 30000 }, 'BAD_FC1', 'fc1'],
  [{ df: 1 }, 'BAD_DF', 'df'],
  [{ window: 'hamming', beta: 8 }, 'BAD_WINDOW', 'beta'],
  [{ window: 'kaiser', tapCount: 101, beta: 95 }, 'BAD_BETA', 'beta'],
  [{ window: 'kaiser', tapCount: 101, beta: 1e30 }, 'BAD_BETA', 'beta'],
  [{ window: 'kaiser', tapCount: 101, beta: Infinity }, 'BAD_BETA', 'beta'],
  [{ window: 'kaiser', tapCount: 101, beta: NaN }, 'BAD_BETA', 'beta'],
  [{ window: 'kaiser', tapCount: 101, beta: -1 }, 'BAD_BETA', 'beta'],
  [{ tapCount: 100 }, 'BAD_TAPS', 'tapCount'],
  [{ atten: 1000 }, 'BAD_BETA', 'atten'],
  [{ atten: 5 }, 'BAD_ATTENUATION', 'atten'],
  [{ atten: 60, window: 'hann' }, 'BAD_WINDOW', 'atten'],
  [{ atten: 60, df: 0 }, 'BAD_DF', 'df'],
  [{ cutoff: 100 }, 'BAD_ARGUMENT', 'cutoff'],
];

test('refuses what it cannot take, with the library\'s status and the field', () => {
  for (const [p, statusName, field] of REFUSED) {
    const started = performance.now();
    assert.throws(() => q.design(p), (e) => {
      assert.ok(e instanceof QuenzelError, String(e));
      assert.equal(e.statusName, statusName, JSON.stringify(p));
      assert.equal(e.status, q.status[statusName]);
      assert.equal(e.field, field, JSON.stringify(p));
      if (statusName !== 'BAD_ARGUMENT' && !(statusName === 'BAD_WINDOW' && field !== 'window') && field !== 'atten') {
        assert.equal(e.message, q.statusMessage(statusName), 'the library\'s own message');
      }
      return true;
    });
    assert.ok(performance.now() - started < 1000, `${JSON.stringify(p)} is refused quickly`);
    const verdict = q.judge(p);
    assert.equal(verdict.ok, false);
    assert.equal(verdict.statusName, statusName);
  }
});

function noise(n, seed = 1) {
  const x = new Float32Array(n);
  let s = seed;
  for (let i = 0; i < n; ++i) {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    x[i] = (s / 2 ** 32 - 0.5) * 1.6;
  }
  return x;
}

test('streams bit for bit as `quenzel filter` writes, latency kept or removed', () => {
  const input = join(work, 'in.wav');
  execFileSync('sox', ['-R', '-n', '-r', '44100', '-c', '2', '-e', 'floating-point', '-b', '32', input,
                       'synth', '0.7', 'whitenoise', 'sine', '5000', 'gain', '-6']);
  const x = wavFloats(input);
  const args = ['--type', 'bandpass', '--window', 'kaiser', '--fc1', '300', '--fc2', '3400', '--df', '400'];
  const taps = cliTaps(args);
  const out = join(work, 'out.wav');
  execFileSync(cli, ['filter', '-q', input, out, '--host-latency', ...args]);
  const host = wavFloats(out);
  execFileSync(cli, ['filter', '-q', input, out, ...args]);
  const aligned = wavFloats(out);
  for (const engine of Object.values(engines)) {
    const f = engine.Filter.fromTaps(taps, 2, { blockFrames: 1000 });
    // Uneven pieces: the stream continues across calls exactly.
    const y = new Float32Array(x.length);
    let at = 0;
    for (const frames of [1, 127, 4096, 3, 20000]) {
      const n = Math.min(frames * 2, x.length - at);
      f.process(x.subarray(at, at + n), y.subarray(at, at + n));
      at += n;
    }
    f.process(x.subarray(at), y.subarray(at));
    assert.ok(sameBits(y, host), `${engine.build}: --host-latency`);
    const tail = f.process(new Float32Array(f.latency * 2));
    const full = new Float32Array(x.length + tail.length);
    full.set(y);
    full.set(tail, y.length);
    assert.ok(sameBits(full.subarray(f.latency * 2, f.latency * 2 + x.length), aligned), `${engine.build}: latency removed`);
    f.free();
  }
});

test('filter() takes its channels from the set, and the history continues a stream', () => {
  const x = noise(3 * 5000);
  const p = { type: 'lowpass', window: 'kaiser', fc1: 5000, df: 800, channels: 3 };
  const whole = q.filter(p, x);
  assert.ok(sameBits(whole, q.filter({ ...p, channels: 1 }, x, { channels: 3 })));
  const first = new q.Filter(p);
  const head = first.process(x.subarray(0, 3 * 1234));
  const second = new q.Filter(p);
  second.prime(first.history());
  assert.equal(first.history().length, (first.tapCount - 1) * 3);
  const rest = second.process(x.subarray(3 * 1234));
  assert.ok(sameBits(head, whole.subarray(0, head.length)));
  assert.ok(sameBits(rest, whole.subarray(head.length)), 'a primed filter continues bit for bit');
  first.free();
  second.free();
  assert.throws(() => q.filter(p, x.subarray(0, 4)), (e) => e.statusName === 'BAD_ARGUMENT');
});

test('the response is the library\'s: against a direct double sum', () => {
  const { taps } = q.design({ type: 'bandpass', window: 'hann', fc1: 500, fc2: 4000, df: 300 });
  const hz = Float64Array.from({ length: 64 }, (_, i) => i * 344.53);
  const r = q.frequencyResponse(taps, 44100, hz);
  hz.forEach((f, i) => {
    let re = 0;
    let im = 0;
    for (let k = 0; k < taps.length; ++k) {
      re += taps[k] * Math.cos((2 * Math.PI * f * k) / 44100);
      im -= taps[k] * Math.sin((2 * Math.PI * f * k) / 44100);
    }
    assert.ok(Math.abs(r.magnitude[i] - Math.hypot(re, im)) <= 1e-12);
    // The phase as the complex value it makes (±π are one angle).
    assert.ok(Math.abs(r.magnitude[i] * Math.cos(r.phase[i]) - re) <= 1e-12);
    assert.ok(Math.abs(r.magnitude[i] * Math.sin(r.phase[i]) - im) <= 1e-12);
  });
});

test('minimum phase: the same magnitude, no delay, refused beyond its bound', () => {
  const p = { type: 'lowpass', window: 'kaiser', fs: 48000, fc1: 4000, df: 1000 };
  const linear = q.design(p);
  const minimum = q.design({ ...p, minimumPhase: true });
  assert.equal(minimum.taps.length, linear.taps.length);
  assert.equal(minimum.latency, 0);
  const hz = Float64Array.from({ length: 200 }, (_, i) => i * 120);
  const a = q.frequencyResponse(linear.taps, 48000, hz).magnitude;
  const b = q.frequencyResponse(minimum.taps, 48000, hz).magnitude;
  const peak = Math.max(...a);
  assert.ok(a.every((m, i) => Math.abs(m - b[i]) <= 1e-4 * peak), 'the magnitude is kept');
  // The energy comes first: half of it within the first tenth of the kernel.
  const energy = (t, n) => t.subarray(0, n).reduce((s, v) => s + v * v, 0);
  assert.ok(energy(minimum.taps, minimum.taps.length / 10) > 0.5 * energy(minimum.taps, minimum.taps.length));
  const x = noise(2 * 3000, 3);
  const f = new q.Filter({ ...p, channels: 2, minimumPhase: true });
  assert.equal(f.latency, 0);
  assert.ok(sameBits(f.process(x), q.Filter.fromTaps(minimum.taps, 2).process(x)));
  assert.throws(() => q.design({ ...p, minimumPhase: 'yes' }), (e) => e.statusName === 'BAD_ARGUMENT' && e.field === 'minimumPhase');
  const tooMany = q.constants.MAX_MINIMUM_PHASE_TAPS + 1;  // odd, one beyond
  assert.throws(() => q.design({ ...p, tapCount: tooMany, minimumPhase: true }),
    (e) => e.statusName === 'BAD_TAPS' && e.field === 'minimumPhase');
});
