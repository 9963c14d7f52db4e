// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The four live plots, drawn by uPlot. A plot keeps its chart while only the
// data change and builds it anew when its axes or the theme change. Every
// view gets an explicit y range from its data: uPlot's own guess fails on a
// constant series (a group delay of (N - 1)/2 everywhere).
import uPlot from '../vendor/uPlot.esm.js';

const HEIGHT = 220;

function themeColours() {
  const style = getComputedStyle(document.documentElement);
  const read = (name) => style.getPropertyValue(name).trim();
  return { text: read('--text'), grid: read('--grid'), accent: read('--accent'), accent2: read('--accent-2'),
           overlay: read('--muted') };
}

function axis(colours, label, extra = {}) {
  return {
    stroke: colours.text,
    grid: { stroke: colours.grid, width: 1 },
    ticks: { stroke: colours.grid, width: 1 },
    label,
    labelSize: 18,
    ...extra,
  };
}

const hzValues = (u, splits) => splits.map((v) => (v == null ? '' : v >= 1000 ? `${+(v / 1000).toPrecision(3)}k` : `${+v.toPrecision(3)}`));

// The finite extremes of the y series, or null.
function extremes(data) {
  let low = Infinity;
  let high = -Infinity;
  for (let s = 1; s < data.length; ++s) {
    for (const v of data[s]) {
      if (v === null || !Number.isFinite(v)) continue;
      if (v < low) low = v;
      if (v > high) high = v;
    }
  }
  return low <= high ? [low, high] : null;
}

// [low, high] padded by 5 %, never narrower than `minSpan` (centred).
export function paddedRange(data, minSpan, fallback) {
  const e = extremes(data);
  if (!e) return fallback;
  let [low, high] = e;
  const pad = 0.05 * (high - low);
  low -= pad;
  high += pad;
  const span = Math.max(minSpan, 1e-9 * Math.max(Math.abs(low), Math.abs(high)));
  if (high - low < span) {
    const mid = (low + high) / 2;
    low = mid - span / 2;
    high = mid + span / 2;
  }
  return [low, high];
}

// The magnitude's range: `zoom` 0 is automatic (the top 180 dB at most);
// a zoom of z dB up to 6 shows gain ± z (the passband ripple), above that
// the z dB under the peak.
export function magnitudeRange(data, zoom, gainDb) {
  const e = extremes(data);
  if (zoom > 0 && zoom <= 6) return [gainDb - zoom, gainDb + zoom];
  if (!e) return [-100, 5];
  const top = e[1] + 5;
  if (zoom > 0) return [top - 5 - zoom, top];
  return [Math.max(e[0] - 5, top - 180), top];
}

const formatted = (digits) => (u, v) => (v == null ? '–' : v.toFixed(digits));
const precise = (u, v) => (v == null ? '–' : v.toPrecision(6));

function series(colours, label, colour, value, variant, extra = {}) {
  const list = [{ label, stroke: colour, width: 1.5, value, ...extra }];
  if (variant.overlay) list.push({ label: variant.overlay, stroke: colours.overlay, width: 1, dash: [4, 3], value, ...extra });
  return list;
}

// Each kind: how to build its options for a variant, and its series.
const KINDS = {
  magnitude: (colours, variant) => ({
    scales: { x: { time: false, distr: variant.log ? 3 : 1, range: (u, min, max) => [min, max] },
              y: { range: () => variant.range } },
    axes: [axis(colours, 'frequency (Hz)', { values: hzValues }), axis(colours, 'dB', { size: 60 })],
    series: [{ label: 'Hz', value: formatted(1) },
             ...series(colours, '|H| dB', colours.accent, variant.range[1] - variant.range[0] < 1 ? formatted(4) : formatted(2), variant)],
  }),
  phase: (colours, variant) => ({
    scales: { x: { time: false, distr: variant.log ? 3 : 1, range: (u, min, max) => [min, max] },
              y: { range: () => variant.range } },
    axes: [axis(colours, 'frequency (Hz)', { values: hzValues }),
           axis(colours, variant.delay ? 'samples' : 'degrees', { size: 60 })],
    series: [{ label: 'Hz', value: formatted(1) },
             ...series(colours, variant.delay ? 'group delay' : 'phase', colours.accent2, formatted(variant.delay ? 2 : 1), variant)],
  }),
  impulse: (colours, variant) => ({
    scales: { x: { time: false, range: (u, min, max) => [min, max] }, y: { range: () => variant.range } },
    axes: [axis(colours, 'tap'), axis(colours, 'value', { size: 60 })],
    series: [{ label: 'tap' },
             ...series(colours, 'h', colours.accent, precise, variant, { points: { show: variant.points, size: 4 } })],
  }),
  step: (colours, variant) => ({
    scales: { x: { time: false, range: (u, min, max) => [min, max] }, y: { range: () => variant.range } },
    axes: [axis(colours, 'frames'), axis(colours, 'value', { size: 60 })],
    series: [{ label: 'frame' },
             ...series(colours, 'step', colours.accent2, precise, variant, { points: { show: variant.points, size: 4 } })],
  }),
};

export class Plot {
  constructor(element, kind) {
    this.element = element;
    this.kind = kind;
    this.chart = null;
    this.key = '';
    this.variant = null;
    new ResizeObserver(() => {
      if (this.chart) this.chart.setSize({ width: this.width(), height: HEIGHT });
    }).observe(element);
  }

  width() {
    return Math.max(200, Math.floor(this.element.clientWidth));
  }

  // data: [x, y] or [x, y, overlay y] arrays; variant: the plot's axis
  // choices, with its y range.
  show(data, variant, themeKey) {
    const { range, ...shape } = variant;
    const key = JSON.stringify(shape) + themeKey;
    this.element.dataset.yRange = range.map((v) => +v.toPrecision(6)).join(' ');
    if (this.chart && key === this.key) {
      this.variant.range = range;  // read by the scale's range function
      this.chart.setData(data);
      return;
    }
    this.chart?.destroy();
    this.key = key;
    this.variant = { ...variant };
    const options = KINDS[this.kind](themeColours(), this.variant);
    this.chart = new uPlot({ width: this.width(), height: HEIGHT, legend: { live: true }, cursor: { drag: { x: true, y: false } }, ...options }, data, this.element);
  }
}
