// The frequency response of a kernel, in double precision from its float
// taps, and the figures written beside the plots. The definitions are the
// command-line `quenzel design`'s: levels are 20 log10 |H|, the -3 and -6 dB
// points are where |H| passes 3 and 6 dB below the gain, and the stopband
// lies more than dF/2 beyond the corners on the stop side.

// In-place iterative radix-2 FFT, forward; re and im of a power-of-two size.
function fft(re, im) {
  const n = re.length;
  for (let i = 1, j = 0; i < n; ++i) {
    let bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      [re[i], re[j]] = [re[j], re[i]];
      [im[i], im[j]] = [im[j], im[i]];
    }
  }
  for (let len = 2; len <= n; len <<= 1) {
    const half = len >> 1;
    // Twiddles from their own angles: no drift over long transforms.
    const cos = new Float64Array(half);
    const sin = new Float64Array(half);
    for (let k = 0; k < half; ++k) {
      cos[k] = Math.cos((-2 * Math.PI * k) / len);
      sin[k] = Math.sin((-2 * Math.PI * k) / len);
    }
    for (let start = 0; start < n; start += len) {
      for (let k = 0; k < half; ++k) {
        const a = start + k;
        const b = a + half;
        const br = re[b] * cos[k] - im[b] * sin[k];
        const bi = re[b] * sin[k] + im[b] * cos[k];
        re[b] = re[a] - br;
        im[b] = im[a] - bi;
        re[a] += br;
        im[a] += bi;
      }
    }
  }
}

// H(f) = sum of h[i] e^(-j 2 pi f i / fs): tap i delays by i frames.
export function responseAt(h, fs, hz) {
  const omega = (2 * Math.PI * hz) / fs;
  let re = 0;
  let im = 0;
  for (let i = 0; i < h.length; ++i) {
    re += h[i] * Math.cos(omega * i);
    im -= h[i] * Math.sin(omega * i);
  }
  return [re, im];
}

function magnitudeAt(h, fs, hz) {
  const [re, im] = responseAt(h, fs, hz);
  return Math.hypot(re, im);
}

export function decibels(magnitude) {
  return magnitude === 0 ? -Infinity : 20 * Math.log10(magnitude);
}

// The response on the bins k fs / P, k = 0 … P/2, with P at least 16 times
// the tap count: several bins across every lobe. Also the transform of
// i·h[i], for the group delay.
export function sampleOnGrid(h, fs) {
  let size = 4096;
  while (size < 16 * h.length) size <<= 1;
  const re = new Float64Array(size);
  const im = new Float64Array(size);
  const dre = new Float64Array(size);
  const dim = new Float64Array(size);
  for (let i = 0; i < h.length; ++i) {
    re[i] = h[i];
    dre[i] = i * h[i];
  }
  fft(re, im);
  fft(dre, dim);
  const bins = size / 2 + 1;
  const magnitude = new Float64Array(bins);
  const phase = new Float64Array(bins);
  const delay = new Float64Array(bins);
  let peak = 0;
  for (let k = 0; k < bins; ++k) {
    magnitude[k] = Math.hypot(re[k], im[k]);
    peak = Math.max(peak, magnitude[k]);
  }
  for (let k = 0; k < bins; ++k) {
    phase[k] = magnitude[k] === 0 ? 0 : (Math.atan2(im[k], re[k]) * 180) / Math.PI;
    if (phase[k] <= -180) phase[k] += 360;
    // τ = Re(DFT(i h) / DFT(h)); meaningless where |H| nearly vanishes.
    const m2 = re[k] * re[k] + im[k] * im[k];
    delay[k] = magnitude[k] > 1e-5 * peak ? (dre[k] * re[k] + dim[k] * im[k]) / m2 : NaN;
  }
  return { step: fs / size, magnitude, phase, delay };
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

// The plotted series on `frequencies`: |H| in dB as the largest bin between
// neighbouring points (so lobes narrower than a pixel still show their
// peaks), phase and group delay from the nearest bin.
export function plotSeries(grid, frequencies) {
  const n = frequencies.length;
  const last = grid.magnitude.length - 1;
  const db = new Array(n);
  const phase = new Array(n);
  const delay = new Array(n);
  const binOf = (hz) => Math.min(last, Math.max(0, Math.round(hz / grid.step)));
  for (let i = 0; i < n; ++i) {
    const centre = binOf(frequencies[i]);
    const from = i === 0 ? centre : Math.max(centre, binOf((frequencies[i - 1] + frequencies[i]) / 2));
    const to = i === n - 1 ? centre : Math.max(from, binOf((frequencies[i] + frequencies[i + 1]) / 2) - 1);
    let top = grid.magnitude[centre];
    for (let k = from; k <= to; ++k) top = Math.max(top, grid.magnitude[k]);
    const level = decibels(top);
    db[i] = Number.isFinite(level) ? level : null;
    phase[i] = grid.phase[centre];
    delay[i] = Number.isNaN(grid.delay[centre]) ? null : grid.delay[centre];
  }
  return { db, phase, delay };
}

// Every frequency in [0, fs/2] where |H| passes `level`, ascending: found on
// the grid, then refined by bisection on the exact response.
export function levelCrossings(h, fs, grid, level) {
  const crossings = [];
  const m = grid.magnitude;
  for (let k = 0; k + 1 < m.length; ++k) {
    const above = m[k] >= level;
    if (above === m[k + 1] >= level) continue;
    let a = k * grid.step;
    let b = a + grid.step;
    for (let i = 0; i < 48; ++i) {
      const mid = (a + b) / 2;
      if ((magnitudeAt(h, fs, mid) >= level) === above) a = mid;
      else b = mid;
    }
    crossings.push((a + b) / 2);
  }
  return crossings;
}

// Where the response type stops: beyond dF/2 from each corner, on the stop
// side, within [0, fs/2]. Empty bands are left out.
export function stopbands(p) {
  const nyquist = p.fs / 2;
  const half = p.df / 2;
  const bands = [];
  const add = (low, high) => {
    low = Math.max(low, 0);
    high = Math.min(high, nyquist);
    if (low <= high) bands.push([low, high]);
  };
  switch (p.type) {
    case 0: add(p.fc1 + half, nyquist); break;
    case 1: add(0, p.fc1 - half); break;
    case 2: add(0, p.fc1 - half); add(p.fc2 + half, nyquist); break;
    default: add(p.fc1 + half, p.fc2 - half); break;
  }
  return bands;
}

// The maximum of |H| on [a, b], which holds at most one lobe's peak.
function goldenMaximum(h, fs, a, b) {
  const ratio = (Math.sqrt(5) - 1) / 2;
  let c = b - ratio * (b - a);
  let d = a + ratio * (b - a);
  let fc = magnitudeAt(h, fs, c);
  let fd = magnitudeAt(h, fs, d);
  for (let i = 0; i < 40 && b - a > 1e-9 * fs; ++i) {
    if (fc > fd) {
      b = d; d = c; fd = fc;
      c = b - ratio * (b - a);
      fc = magnitudeAt(h, fs, c);
    } else {
      a = c; c = d; fc = fd;
      d = a + ratio * (b - a);
      fd = magnitudeAt(h, fs, d);
    }
  }
  return (a + b) / 2;
}

// The largest |H| inside `bands` as {hz, magnitude}, or null.
export function largestIn(h, fs, grid, bands) {
  let best = null;
  const consider = (hz) => {
    const magnitude = magnitudeAt(h, fs, hz);
    if (!best || magnitude > best.magnitude) best = { hz, magnitude };
  };
  const last = grid.magnitude.length - 1;
  for (const [low, high] of bands) {
    consider(low);
    consider(high);
    const first = Math.ceil(low / grid.step);
    const end = Math.min(Math.floor(high / grid.step), last);
    if (first > end) continue;
    let top = first;
    for (let k = first; k <= end; ++k) if (grid.magnitude[k] > grid.magnitude[top]) top = k;
    const centre = top * grid.step;
    consider(goldenMaximum(h, fs, Math.max(low, centre - grid.step), Math.min(high, centre + grid.step)));
  }
  return best;
}

// The figures beside the plots, for the set `p` (with its design rule's dF).
export function figures(h, p, grid) {
  const gain = p.gain;
  return {
    minus3: levelCrossings(h, p.fs, grid, gain * 10 ** (-3 / 20)),
    minus6: levelCrossings(h, p.fs, grid, gain * 10 ** (-6 / 20)),
    stopband: largestIn(h, p.fs, grid, stopbands(p)),
  };
}

// The step response: running sums of the taps, in double precision.
export function stepResponse(h) {
  const out = new Float64Array(h.length);
  let sum = 0;
  for (let i = 0; i < h.length; ++i) out[i] = sum += h[i];
  return out;
}
