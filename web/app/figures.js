// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What the design worker shows of a kernel, from the library's own
// frequency response at a bounded number of frequencies. The figures are
// defined as `quenzel design` defines them: levels are 20 log10 |H|, the -3
// and -6 dB points are where |H| passes 3 and 6 dB below the gain, and the
// stopband lies more than dF/2 beyond the corners on the stop side.
//
// `respond(hz)` is async and returns |H| at each frequency of a
// Float64Array; the worker splits long requests so that newer input can
// cancel them.

export function decibels(magnitude) {
  return magnitude === 0 ? -Infinity : 20 * Math.log10(magnitude);
}

// `points` frequencies from the bottom of the axis to fs/2, ascending: from
// DC for a linear axis, from 10 Hz (or lower for low rates) for a log one.
export function frequencyGrid(fs, points, logarithmic) {
  const nyquist = fs / 2;
  const f = new Float64Array(Math.max(points, 2));
  const last = f.length - 1;
  if (!logarithmic) {
    for (let i = 0; i <= last; ++i) f[i] = (nyquist * i) / last;
  } else {
    const lowest = Math.min(10, nyquist / 100);
    const span = Math.log10(nyquist / lowest);
    for (let i = 0; i <= last; ++i) f[i] = lowest * 10 ** ((span * i) / last);
  }
  f[last] = nyquist;
  return f;
}

// Where the response type stops: beyond dF/2 from each corner, on the stop
// side, within [0, fs/2]; each band with the edges that border a transition.
export function stopbands(p) {
  const nyquist = p.fs / 2;
  const half = p.df / 2;
  const bands = [];
  const add = (low, high, lowEdge, highEdge) => {
    low = Math.max(low, 0);
    high = Math.min(high, nyquist);
    if (low <= high) bands.push({ low, high, lowEdge, highEdge });
  };
  switch (p.type) {
    case 0: add(p.fc1 + half, nyquist, true, false); break;
    case 1: add(0, p.fc1 - half, false, true); break;
    case 2: add(0, p.fc1 - half, false, true); add(p.fc2 + half, nyquist, true, false); break;
    default: add(p.fc1 + half, p.fc2 - half, true, true); break;
  }
  return bands;
}

const linspace = (a, b, n) => Float64Array.from({ length: n }, (_, i) => (n === 1 ? a : a + ((b - a) * i) / (n - 1)));

function concatSorted(parts) {
  const all = new Float64Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    all.set(p, at);
    at += p.length;
  }
  return all.sort();
}

// Every frequency in [0, fs/2] where |H| passes `level`: found on a grid
// that is dense around the corners, then refined by bisection.
async function crossings(respond, grid, magnitude, level) {
  const found = [];
  for (let k = 0; k + 1 < grid.length; ++k) {
    const above = magnitude[k] >= level;
    if (above === magnitude[k + 1] >= level) continue;
    let a = grid[k];
    let b = grid[k + 1];
    for (let i = 0; i < 40 && b - a > 1e-7 * (1 + a); ++i) {
      const mid = (a + b) / 2;
      const [m] = await respond(Float64Array.of(mid));
      if ((m >= level) === above) a = mid;
      else b = mid;
    }
    found.push((a + b) / 2);
  }
  return found;
}

// The largest |H| of one band: its grid points, a dense run beside each
// edge that borders a transition (where the largest lobe of a windowed sinc
// lies), then a golden-section search around the best.
async function bandPeak(respond, band, fs, taps, points) {
  const lobe = fs / Math.max(1, taps);
  const dense = lobe / 8;
  const parts = [linspace(band.low, band.high, points(1024))];
  const reach = Math.min(band.high - band.low, 24 * lobe);
  const n = Math.max(2, Math.min(points(512), Math.ceil(reach / dense)));
  if (band.lowEdge) parts.push(linspace(band.low, band.low + reach, n));
  if (band.highEdge) parts.push(linspace(band.high - reach, band.high, n));
  const f = concatSorted(parts);
  const m = await respond(f);
  let best = 0;
  for (let k = 1; k < f.length; ++k) if (m[k] > m[best]) best = k;
  let a = f[Math.max(0, best - 1)];
  let b = f[Math.min(f.length - 1, best + 1)];
  let top = { hz: f[best], magnitude: m[best] };
  const ratio = (Math.sqrt(5) - 1) / 2;
  let c = b - ratio * (b - a);
  let d = a + ratio * (b - a);
  let [fc] = await respond(Float64Array.of(c));
  let [fd] = await respond(Float64Array.of(d));
  for (let i = 0; i < 40 && b - a > 1e-9 * fs; ++i) {
    if (fc > fd) {
      b = d; d = c; fd = fc;
      c = b - ratio * (b - a);
      [fc] = await respond(Float64Array.of(c));
    } else {
      a = c; c = d; fc = fd;
      d = a + ratio * (b - a);
      [fd] = await respond(Float64Array.of(d));
    }
  }
  const mid = (a + b) / 2;
  const [mm] = await respond(Float64Array.of(mid));
  if (mm > top.magnitude) top = { hz: mid, magnitude: mm };
  return top;
}

// {minus3, minus6, stopband: {hz, magnitude} | null} for the set `p`.
export async function figures(respond, taps, p) {
  const nyquist = p.fs / 2;
  const lobe = p.fs / Math.max(1, taps);
  // A bounded cost: coarser grids for kernels beyond some 20 000 taps.
  const share = Math.min(1, 4e7 / (3584 * Math.max(1, taps)));
  const points = (n) => Math.max(64, Math.round(n * share));
  const parts = [linspace(0, nyquist, points(2048))];
  const corners = p.type >= 2 ? [p.fc1, p.fc2] : [p.fc1];
  for (const fc of corners) {
    const reach = Math.max(p.df, 4 * lobe);
    parts.push(linspace(Math.max(0, fc - reach), Math.min(nyquist, fc + reach), points(512)));
  }
  const grid = concatSorted(parts);
  const magnitude = await respond(grid);
  const result = {
    minus3: await crossings(respond, grid, magnitude, p.gain * 10 ** (-3 / 20)),
    minus6: await crossings(respond, grid, magnitude, p.gain * 10 ** (-6 / 20)),
    stopband: null,
  };
  for (const band of stopbands(p)) {
    const peak = await bandPeak(respond, band, p.fs, taps, points);
    if (!result.stopband || peak.magnitude > result.stopband.magnitude) result.stopband = peak;
  }
  return result;
}

// The step response: running sums of the taps, in double precision.
export function stepResponse(h) {
  const out = new Float64Array(h.length);
  let sum = 0;
  for (let i = 0; i < h.length; ++i) out[i] = sum += h[i];
  return out;
}

// At most `buckets` × 2 points of a long series: each bucket's smallest and
// largest value, in order, so that the envelope is drawn as it is.
export function envelope(values, buckets) {
  const n = values.length;
  if (n <= 2 * buckets) return { x: Float64Array.from({ length: n }, (_, i) => i), y: Float64Array.from(values) };
  const x = new Float64Array(2 * buckets);
  const y = new Float64Array(2 * buckets);
  for (let b = 0; b < buckets; ++b) {
    const from = Math.floor((b * n) / buckets);
    const to = Math.floor(((b + 1) * n) / buckets);
    let lo = from;
    let hi = from;
    for (let i = from; i < to; ++i) {
      if (values[i] < values[lo]) lo = i;
      if (values[i] > values[hi]) hi = i;
    }
    const [first, second] = lo < hi ? [lo, hi] : [hi, lo];
    x[2 * b] = first; y[2 * b] = values[first];
    x[2 * b + 1] = second; y[2 * b + 1] = values[second];
  }
  return { x, y };
}
