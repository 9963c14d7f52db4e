// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What is shown of an accepted design: the four plots (and their words for
// those who do not see them), the figures and the tap table, with the
// previous or pinned design as an overlay.
import { $ } from './dom.js';
import { KAISER } from './engine.js';
import { Plot, magnitudeRange, paddedRange } from './plots.js';
import { TapTable } from './tap-table.js';

// Frequencies per plot: about one per pixel of the widest plot.
const plotPoints = () => Math.max(256, Math.min(1000, Math.ceil($('plot-magnitude').clientWidth || 600)));
const PLOT_BUCKETS = 2000;  // impulse and step: at most twice this many points

const plots = {
  magnitude: new Plot($('plot-magnitude'), 'magnitude'),
  phase: new Plot($('plot-phase'), 'phase'),
  impulse: new Plot($('plot-impulse'), 'impulse'),
  step: new Plot($('plot-step'), 'step'),
};
const tapTable = new TapTable($('tap-scroll'), $('tap-table'));
// lastGood: the latest accepted design {p, taps, latency, tapCount, beta,
// rule, series …}; previous: the one before it, for the overlay.
export const designs = { lastGood: null, previous: null, pinned: null };
let themeKey = 'auto';

const hz = (v) => (v >= 10000 ? `${(v / 1000).toFixed(2)} kHz` : `${v.toFixed(1)} Hz`);
const hzList = (list) => (list.length ? list.map(hz).join(', ') : 'none');

export function overlayDesign() {
  const choice = $('overlay').value;
  const other = choice === 'previous' ? designs.previous : choice === 'pinned' ? designs.pinned : null;
  return other ? { taps: other.taps, label: choice === 'previous' ? 'previous' : 'pinned' } : null;
}

// The plots' axes as the controls choose them; a design's series are
// computed for one view and drawn with it, whatever the controls say since.
export const currentView = () => ({ points: plotPoints(), log: $('log-axis').checked, delay: $('phase-mode').value === 'delay',
                                    buckets: PLOT_BUCKETS });

// `data`: the design worker's answer for an accepted set; `atten`: the
// attenuation the controls asked for, if any.
export function showAccepted(data, atten) {
  $('verdict').hidden = true;
  $('plots').classList.remove('stale');
  $('figures').classList.remove('stale');
  document.body.dataset.rejectedField = '';
  const { design } = data;
  const p = design.parameters;
  const { lastGood } = designs;
  const changed = !lastGood || lastGood.taps.length !== design.taps.length || lastGood.taps.some((v, i) => v !== design.taps[i]);
  if (changed && lastGood) designs.previous = lastGood;
  designs.lastGood = { p, taps: design.taps, latency: design.latency, tapCount: design.tapCount, beta: design.beta,
                       minimumPhase: design.minimumPhase,
                       rule: design.rule, hz: data.hz, shown: data.shown, other: data.other, figures: null, view: data.view,
                       overlayLabel: overlayDesign()?.label ?? null, atten };
  drawDesign();
  tapTable.show(design.taps);
  $('tap-table-note').textContent = `${design.taps.length} taps.`;
  document.body.dataset.verdict = 'accepted';
}

// The latest design as the overlay to come.
export function pinDesign() {
  if (!designs.lastGood) return false;
  designs.pinned = designs.lastGood;
  $('pin-status').textContent = `Pinned: ${designs.lastGood.taps.length} taps.`;
  $('overlay').value = 'pinned';
  return true;
}

// "light" or "dark": the plots are drawn anew in its colours.
export function setPlotTheme(key) {
  themeKey = key;
  drawDesign();
}

const fmt = (v) => (v === null || v === undefined ? null : v);

export function drawDesign() {
  const { lastGood } = designs;
  if (!lastGood) return;
  const { p, taps, latency, hz: f, shown, other, overlayLabel } = lastGood;
  const x = Array.from(f);
  const { log, delay } = lastGood.view;
  const withOther = (a, b) => (b ? [a, b] : [a]);
  const magnitude = [x, ...withOther(shown.db, other?.db)];
  const gainDb = 20 * Math.log10(p.gain);
  const zoom = Number($('mag-zoom').value);
  const overlay = other ? overlayLabel : null;
  plots.magnitude.show(magnitude, { log, overlay, range: magnitudeRange(magnitude, zoom, gainDb) }, themeKey);
  const second = [x, ...withOther(shown.second, other?.second)];
  const secondRange = delay ? paddedRange(second, 2, [0, 1]) : [-180, 180];
  plots.phase.show(second.map((s) => s.map(fmt)), { log, delay, overlay, range: secondRange }, themeKey);
  for (const kind of ['impulse', 'step']) {
    const data = timeSeries(shown[kind], other?.[kind]);
    plots[kind].show(data, { points: taps.length <= 200, overlay, range: paddedRange(data, 1e-6, [-1, 1]) }, themeKey);
  }
  describePlots(x, delay);

  $('fig-taps').textContent = String(taps.length);
  $('fig-latency').textContent = lastGood.minimumPhase
    ? 'none fixed (minimum phase)' : `${latency} frames (${((1000 * latency) / p.fs).toFixed(2)} ms)`;
  $('fig-beta').textContent = p.window !== KAISER ? 'not used' : String(+lastGood.beta.toFixed(4));
  if (lastGood.rule === 'atten') {
    $('atten-note').textContent = `Kaiser's estimate: ${lastGood.tapCount} taps, β ${lastGood.beta.toFixed(4)}.`;
  }
  if (lastGood.figures) showFigures(lastGood.figures);
  else for (const id of ['fig-3db', 'fig-6db', 'fig-stopband']) $(id).textContent = '…';
}
// The plots in words, for those who do not see them: what each shows, over
// what span, between which values (the figures beside them say the rest).
function describePlots(x, delay) {
  const { taps, shown } = designs.lastGood;
  const span = (values) => {
    let low = Infinity;
    let high = -Infinity;
    for (const v of values) {
      if (v === null || !Number.isFinite(v)) continue;
      low = Math.min(low, v);
      high = Math.max(high, v);
    }
    return low <= high ? [low, high] : [NaN, NaN];
  };
  const g = (v, digits) => (Number.isFinite(v) ? String(+v.toFixed(digits)) : 'none');
  const [dbLow, dbHigh] = span(shown.db);
  const [sLow, sHigh] = span(shown.second);
  const [hLow, hHigh] = span(shown.impulse.y);
  const [stepLow, stepHigh] = span(shown.step.y);
  const from = `from ${hz(x[0])} to ${hz(x[x.length - 1])}`;
  const text = {
    magnitude: `Magnitude response of the ${taps.length}-tap design ${from}: ${g(dbLow, 1)} to ${g(dbHigh, 2)} dB.`,
    phase: delay ? `Group delay ${from}: ${g(sLow, 2)} to ${g(sHigh, 2)} samples.`
      : `Phase ${from}: ${g(sLow, 1)} to ${g(sHigh, 1)} degrees.`,
    impulse: `Impulse response, the ${taps.length} taps: values ${g(hLow, 6)} to ${g(hHigh, 6)}.`,
    step: `Step response over ${taps.length} frames: ${g(stepLow, 6)} to ${g(stepHigh, 6)}, ending at ${g(shown.step.y[shown.step.y.length - 1], 6)}.`,
  };
  for (const [kind, words] of Object.entries(text)) {
    const area = $(`plot-${kind}`);
    area.setAttribute('role', 'img');
    area.setAttribute('aria-label', words);
    area.setAttribute('aria-describedby', 'figures');
  }
}

// Impulse and step on one index axis: the two designs may differ in length.
function timeSeries(a, b) {
  if (!b) return [Array.from(a.x), Array.from(a.y)];
  const xs = Array.from(new Set([...a.x, ...b.x])).sort((u, v) => u - v);
  const lookup = (s) => {
    const m = new Map();
    s.x.forEach((xv, i) => m.set(xv, s.y[i]));
    return xs.map((xv) => (m.has(xv) ? m.get(xv) : null));
  };
  return [xs, lookup(a), lookup(b)];
}

export function showFigures(fig) {
  const { lastGood } = designs;
  if (!lastGood) return;
  lastGood.figures = fig;
  $('fig-3db').textContent = hzList(fig.minus3);
  $('fig-6db').textContent = hzList(fig.minus6);
  const gainDb = 20 * Math.log10(lastGood.p.gain);
  const stopDb = fig.stopband ? 20 * Math.log10(fig.stopband.magnitude) : null;
  $('fig-stopband').textContent = fig.stopband
    ? `${stopDb.toFixed(1)} dB at ${hz(fig.stopband.hz)}`
    : 'none (the corners are closer than dF)';
  // Kaiser's estimates are estimates: say so when the design falls short.
  const asked = lastGood.rule === 'atten' ? lastGood.atten : null;
  const reached = stopDb === null ? null : gainDb - stopDb;
  const short = asked !== null && asked !== undefined && reached !== null && reached < asked - 0.05;
  $('atten-warning').hidden = !short;
  $('atten-warning').textContent = short
    ? `The stopband is ${reached.toFixed(1)} dB below the passband, not the ${asked} dB asked for: ` +
      'ask for less, widen dF, or choose a tap count and β.' : '';
}
