// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Designs and responses off the page's thread, with the same build the page
// loaded. Only the newest request matters: a request that is overtaken
// stops at its next pause and posts nothing more.
import { QuenzelError, load } from '../package/quenzel.js';
import { envelope, figures, frequencyGrid, stepResponse } from './figures.js';

let engine = null;
let latest = 0;
let queued = null;
let running = false;

class Overtaken extends Error {}

// Lets queued messages in, then says whether this request is still wanted.
function pause(id) {
  return new Promise((resolve, reject) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => (id === latest ? resolve() : reject(new Overtaken()));
    channel.port2.postMessage(0);
  });
}

// The library's |H| (and phase) at `hz`, in pieces of about a few million
// multiply-adds, with a pause between pieces.
async function respond(id, taps, fs, hz, phase) {
  const piece = Math.max(8, Math.floor(4e6 / Math.max(1, taps.length)));
  const magnitude = new Float64Array(hz.length);
  const angle = phase ? new Float64Array(hz.length) : null;
  for (let from = 0; from < hz.length; from += piece) {
    const part = hz.subarray(from, Math.min(hz.length, from + piece));
    const r = engine.frequencyResponse(taps, fs, part, { phase });
    magnitude.set(r.magnitude, from);
    if (phase) angle.set(r.phase, from);
    if (from + piece < hz.length) await pause(id);
  }
  return { magnitude, phase: angle };
}

// The group delay -dφ/dω as Re(DFT(n h) / DFT(h)), in samples; null where
// |H| nearly vanishes and the ratio means nothing.
async function groupDelay(id, taps, fs, hz, response) {
  const ramp = Float32Array.from(taps, (v, n) => n * v);
  const r = await respond(id, ramp, fs, hz, true);
  let peak = 0;
  for (const m of response.magnitude) peak = Math.max(peak, m);
  return Array.from(hz, (f, i) => {
    const m = response.magnitude[i];
    if (!(m > 1e-5 * peak)) return null;
    return (r.magnitude[i] / m) * Math.cos(r.phase[i] - response.phase[i]);
  });
}

// The plotted series of one kernel on the grid `hz`.
async function seriesOf(id, taps, fs, hz, view) {
  const r = await respond(id, taps, fs, hz, true);
  const db = Array.from(r.magnitude, (m) => (m > 0 ? 20 * Math.log10(m) : null));
  const second = view.delay
    ? await groupDelay(id, taps, fs, hz, r)
    : Array.from(r.phase, (v, i) => (r.magnitude[i] === 0 ? 0 : (v * 180) / Math.PI));
  const impulse = envelope(taps, view.buckets);
  const step = envelope(stepResponse(taps), view.buckets);
  return { db, second, impulse, step };
}

async function handle({ id, parameters, view, overlay }) {
  engine = await engine;
  let design;
  try {
    design = engine.design(parameters);
  } catch (e) {
    if (!(e instanceof QuenzelError)) throw e;
    self.postMessage({ id, verdict: { ok: false, status: e.status, statusName: e.statusName, field: e.field, message: e.message } });
    return;
  }
  const verdict = { ok: true, status: 0, statusName: 'OK', field: null, message: engine.statusMessage(0) };
  const p = design.parameters;
  // A bounded cost per redraw: fewer frequencies for very long kernels.
  const points = Math.max(256, Math.min(view.points, Math.floor(6e7 / design.taps.length)));
  const hz = frequencyGrid(p.fs, points, view.log);
  const shown = await seriesOf(id, design.taps, p.fs, hz, view);
  const other = overlay ? await seriesOf(id, overlay.taps, p.fs, hz, view) : null;
  self.postMessage({ id, verdict, design, hz, shown, other, view });
  await pause(id);
  const fig = await figures(async (f) => (await respond(id, design.taps, p.fs, f, false)).magnitude, design.taps.length, p);
  self.postMessage({ id, figures: fig });
}

async function run() {
  running = true;
  while (queued) {
    const job = queued;
    queued = null;
    try {
      await handle(job);
    } catch (error) {
      if (!(error instanceof Overtaken)) self.postMessage({ id: job.id, error: String(error?.stack ?? error) });
    }
  }
  running = false;
}

self.onmessage = ({ data }) => {
  if (data.module) {
    engine = load({ module: data.module, build: data.build });  // the page's module, compiled once
    return;
  }
  latest = data.id;
  queued = data;
  if (!running) run();
};
