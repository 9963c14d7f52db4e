// The four live plots, drawn by uPlot. A plot keeps its chart while only the
// data change and builds it anew when its axes or the theme change.
import uPlot from '../vendor/uPlot.esm.js';

const HEIGHT = 220;

function themeColours() {
  const style = getComputedStyle(document.documentElement);
  const read = (name) => style.getPropertyValue(name).trim();
  return { text: read('--text'), grid: read('--grid'), accent: read('--accent'), accent2: read('--accent-2') };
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

// Each kind: how to build its options for a variant, and its series.
const KINDS = {
  magnitude: (colours, variant) => ({
    scales: {
      x: { time: false, distr: variant.log ? 3 : 1, range: (u, min, max) => [min, max] },
      y: {
        range: (u, min, max) => {
          const top = Number.isFinite(max) ? max + 5 : 5;
          const bottom = Number.isFinite(min) ? Math.max(min - 5, top - 180) : top - 100;
          return [bottom, top];
        },
      },
    },
    axes: [axis(colours, 'frequency (Hz)', { values: hzValues }), axis(colours, 'dB', { size: 50 })],
    series: [{ label: 'Hz', value: (u, v) => (v == null ? '–' : v.toFixed(1)) },
             { label: '|H| dB', stroke: colours.accent, width: 1.5, value: (u, v) => (v == null ? '–' : v.toFixed(2)) }],
  }),
  phase: (colours, variant) => ({
    scales: {
      x: { time: false, distr: variant.log ? 3 : 1, range: (u, min, max) => [min, max] },
      y: variant.delay ? {} : { range: [-180, 180] },
    },
    axes: [axis(colours, 'frequency (Hz)', { values: hzValues }),
           axis(colours, variant.delay ? 'samples' : 'degrees', { size: 50 })],
    series: [{ label: 'Hz', value: (u, v) => (v == null ? '–' : v.toFixed(1)) },
             { label: variant.delay ? 'group delay' : 'phase', stroke: colours.accent2, width: 1.2,
               value: (u, v) => (v == null ? '–' : v.toFixed(variant.delay ? 2 : 1)) }],
  }),
  impulse: (colours, variant) => ({
    scales: { x: { time: false, range: (u, min, max) => [min, max] } },
    axes: [axis(colours, 'tap'), axis(colours, 'value', { size: 60 })],
    series: [{ label: 'tap' },
             { label: 'h', stroke: colours.accent, width: 1.2, points: { show: variant.points, size: 4 },
               value: (u, v) => (v == null ? '–' : v.toPrecision(6)) }],
  }),
  step: (colours, variant) => ({
    scales: { x: { time: false, range: (u, min, max) => [min, max] } },
    axes: [axis(colours, 'frames'), axis(colours, 'value', { size: 60 })],
    series: [{ label: 'frame' },
             { label: 'step', stroke: colours.accent2, width: 1.2, points: { show: variant.points, size: 4 },
               value: (u, v) => (v == null ? '–' : v.toPrecision(6)) }],
  }),
};

export class Plot {
  constructor(element, kind) {
    this.element = element;
    this.kind = kind;
    this.chart = null;
    this.key = '';
    this.data = null;
    new ResizeObserver(() => {
      if (this.chart) this.chart.setSize({ width: this.width(), height: HEIGHT });
    }).observe(element);
  }

  width() {
    return Math.max(200, Math.floor(this.element.clientWidth));
  }

  // data: [x, y] arrays; variant: the plot's axis choices.
  show(data, variant, themeKey) {
    const key = JSON.stringify(variant) + themeKey;
    this.data = data;
    if (this.chart && key === this.key) {
      this.chart.setData(data);
      return;
    }
    this.chart?.destroy();
    this.key = key;
    const options = KINDS[this.kind](themeColours(), variant);
    this.chart = new uPlot({ width: this.width(), height: HEIGHT, legend: { live: true }, cursor: { drag: { x: true, y: false } }, ...options }, data, this.element);
  }

  // A picture of what is drawn, for tests that must see the plot change.
  snapshot() {
    return this.chart ? this.chart.ctx.canvas.toDataURL() : '';
  }
}
