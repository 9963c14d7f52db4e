// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The page: controls → the design worker (the library's verdict, taps and
// responses) → plots, figures and taps; a dropped sound file filtered in a
// worker, played A/B and downloaded. The address holds the design.
import { QuenzelError, compile, hasSimd, load } from '../package/quenzel.js';
import { advice } from './advice.js';
import { Plot, magnitudeRange, paddedRange } from './plots.js';
import { decodeSoundFile, encodeWav } from './sound-file.js';
import { TAP_FORMATS, saturatedCount } from './taps-format.js';
import { TapTable } from './tap-table.js';
import { readDesign, writeDesign } from './url-state.js';

const $ = (id) => document.getElementById(id);
// Frequencies per plot: about one per pixel of the widest plot.
const plotPoints = () => Math.max(256, Math.min(1000, Math.ceil($('plot-magnitude').clientWidth || 600)));
const PLOT_BUCKETS = 2000;  // impulse and step: at most twice this many points

// ---- the engine: here for the script API, in workers for the rest

// "simd" where the browser has SIMD, else "scalar"; ?wasm=scalar (or simd)
// forces one, for comparison and tests.
function chooseBuild(search) {
  const forced = new URLSearchParams(search).get('wasm');
  if (forced === 'scalar' || forced === 'simd') return forced;
  return hasSimd() ? 'simd' : 'scalar';
}
const build = chooseBuild(location.search);
// Started first, so that its scripts load while the module compiles.
const designWorker = new Worker(new URL('./design-worker.js', import.meta.url), { type: 'module' });
// Compiled once; the workers get the module, not the file.
const { module } = await compile(build);
const engine = await load({ module, build });
const { constants } = engine;
const KAISER = engine.windowFromName('kaiser');

// One request at a time per worker; a newer one supersedes.
designWorker.postMessage({ module, build });
let designRequest = 0;

let filterWorker = null;
let filterWorkerFailed = false;
let filterWorkerReady = null;  // resolves once the worker has loaded (or failed to)
const pending = new Map();
let nextFilterRequest = 1;

// Started before it is needed (at load, and again as soon as one is ended),
// so that a file dropped after the network is gone is still filtered. A
// worker whose script cannot load fails its requests rather than leave them
// waiting.
function startFilterWorker() {
  filterWorkerFailed = false;
  filterWorker = new Worker(new URL('./filter-worker.js', import.meta.url), { type: 'module' });
  filterWorker.postMessage({ module, build });
  let loaded;
  filterWorkerReady = new Promise((resolve) => { loaded = resolve; });
  const failed = () => {
    loaded();
    filterWorkerFailed = true;
    for (const { reject } of pending.values()) {
      reject(new Error('the filter could not start (its script did not load: is the page offline?)'));
    }
    pending.clear();
  };
  filterWorker.onerror = (event) => {
    event.preventDefault();
    failed();
  };
  filterWorker.onmessageerror = failed;
  filterWorker.onmessage = ({ data }) => {
    if (data.ready) {
      loaded();
      return;
    }
    const request = pending.get(data.id);
    if (!request) return;
    if (data.progress !== undefined) {
      request.onProgress(data.progress);
    } else {
      pending.delete(data.id);
      if (data.error !== undefined) request.reject(new Error(data.error));
      else request.resolve(data);
    }
  };
}

// Ends whatever the filter worker is doing: its requests reject. An idle
// worker is kept (it may be the only one left once the page is offline).
function cancelFiltering() {
  if (!filterWorker || pending.size === 0) return;
  filterWorker.terminate();
  filterWorker = null;
  for (const { reject } of pending.values()) reject(new Error('cancelled'));
  pending.clear();
  startFilterWorker();
}

// {output (the stream and `latency` frames of flush), latency, tapCount,
// method}: long kernels by the partitioned method unless `exact`.
function filterInWorker(parameters, samples, channels, onProgress = () => {}, exact = false) {
  if (!filterWorker || filterWorkerFailed) {
    filterWorker?.terminate();
    startFilterWorker();
  }
  return new Promise((resolve, reject) => {
    const id = nextFilterRequest++;
    pending.set(id, { resolve, reject, onProgress });
    const copy = Float32Array.from(samples);
    filterWorker.postMessage({ id, parameters: { ...parameters }, samples: copy, channels, exact }, [copy.buffer]);
  });
}
startFilterWorker();

window.quenzel = Object.freeze({
  version: engine.version,
  build,                  // "simd" or "scalar": the module this page loaded
  kernel: engine.kernel,  // "wasm_simd" or "reference": the convolution it runs
  simd: hasSimd(),
  engine,
  // {ok, status, statusName, field, message, taps, latency, tapCount, beta}
  design(p) {
    try {
      const d = engine.design(p);
      return { ok: true, status: 0, statusName: 'OK', field: null, message: engine.statusMessage(0), taps: d.taps,
               latency: d.latency, tapCount: d.tapCount, beta: d.beta };
    } catch (e) {
      if (!(e instanceof QuenzelError)) throw e;
      return { ok: false, status: e.status, statusName: e.statusName, field: e.field, message: e.message,
               taps: new Float32Array(0), latency: 0, tapCount: 0, beta: null };
    }
  },
  // The stream as a host hears it (the latency kept, the input's length), by
  // the exact direct form whatever the kernel's length.
  async filter(p, samples, channels) {
    const c = channels ?? p?.channels ?? 1;
    const { output } = await filterInWorker(p, samples, c, undefined, true);
    return output.subarray(0, samples.length);
  },
  kaiserord: (atten, df, fs) => engine.kaiserOrder(atten, df, fs),
  // Resolves once the controls' latest design is drawn and its figures shown (or refused).
  idle() {
    return new Promise((resolve) => {
      const check = () => (!scheduled && document.body.dataset.busy === 'false' ? resolve() : setTimeout(check, 5));
      check();
    });
  },
  timings: [],  // input-to-redraw times, ms, for the benchmark
});

$('build').textContent = build === 'simd' ? 'WebAssembly SIMD' : 'WebAssembly, scalar';
$('build').title = `convolution kernel: ${engine.kernel}`;
$('version').textContent = `Library ${engine.version}, kernel ${engine.kernel}.`;
$('host-beta').textContent = String(+constants.KAISER_BETA.toFixed(4));
$('beta').max = String(constants.MAX_KAISER_BETA);
$('atten').max = String(Math.floor(engine.maxAttenuation * 10) / 10);

// The type and window menus from the library's names, on the host's
// defaults, and the host rule's β.
const titleCase = (name) => name[0].toUpperCase() + name.slice(1);
const hostDefaults = engine.defaults();
for (const [id, names] of [['type', engine.types], ['window', engine.windows]]) {
  $(id).replaceChildren(...names.map((name, code) => new Option(titleCase(name), String(code))));
  $(id).value = String(hostDefaults[id]);
}
for (const id of ['fs', 'fc1', 'df', 'gain', 'channels']) $(id).value = String(hostDefaults[id]);
$('beta').value = String(+constants.KAISER_BETA.toFixed(4));

// ---- controls

const numberIds = ['fs', 'fc1', 'fc2', 'df', 'gain', 'channels', 'taps', 'beta', 'atten'];
const FIELD_IDS = { fs: 'fs', fc1: 'fc1', fc2: 'fc2', df: 'df', gain: 'gain', channels: 'channels', tapCount: 'taps',
                    beta: 'beta', atten: 'atten', type: 'type', window: 'window' };
const FIELD_LABELS = { fs: 'Fs', fc1: 'Fc1', fc2: 'Fc2', df: 'dF', gain: 'the gain', channels: 'Channels', taps: 'Taps',
                       beta: 'β', atten: 'the attenuation' };
const readNumber = (id) => {
  const text = $(id).value.trim();
  return text === '' ? NaN : Number(text);
};

function selectedRule() {
  return document.querySelector('input[name="rule"]:checked').value;
}

// The fields that must hold a number for the chosen rule and type.
function neededFields() {
  const fields = ['fs', 'fc1', 'df', 'gain', 'channels'];
  if (Number($('type').value) >= 2) fields.splice(2, 0, 'fc2');
  const rule = selectedRule();
  if (rule === 'taps') fields.push('taps', ...(Number($('window').value) === KAISER ? ['beta'] : []));
  if (rule === 'atten') fields.push('atten');
  return fields;
}

// The set the controls describe, in the script API's form, or the first
// field that holds no number.
function readParameters() {
  for (const id of neededFields()) {
    if (!Number.isFinite(readNumber(id)) && !/^[-+]?inf/i.test($(id).value.trim())) return { empty: id };
  }
  const p = {
    type: Number($('type').value), window: Number($('window').value),
    fs: readNumber('fs'), fc1: readNumber('fc1'), fc2: Number($('type').value) >= 2 ? readNumber('fc2') : 0,
    gain: readNumber('gain'), df: readNumber('df'), channels: readNumber('channels'),
  };
  if ($('min-phase').checked) p.minimumPhase = true;
  const rule = selectedRule();
  if (rule === 'taps') {
    p.tapCount = readNumber('taps');
    if (p.window === KAISER) p.beta = readNumber('beta');
  } else if (rule === 'atten') {
    delete p.window;
    p.atten = readNumber('atten');
  }
  return { p };
}

// Log sliders beside the frequency fields: position 0 … 1000 over
// [lowest, Fs/2].
const sliderRanges = { fc1: 1, fc2: 1, df: constants.MIN_DF };
function sliderBounds(id) {
  const fs = readNumber('fs');
  const top = Number.isFinite(fs) && fs > 0 ? fs / 2 : 22050;
  const low = Math.min(sliderRanges[id], top / 2);
  return [low, top];
}
function placeSlider(id) {
  const [low, top] = sliderBounds(id);
  const v = readNumber(id);
  const position = Number.isFinite(v) && v > 0 ? (1000 * Math.log(v / low)) / Math.log(top / low) : 0;
  $(`${id}-slider`).value = String(Math.round(Math.min(1000, Math.max(0, position))));
}
function sliderMoved(id) {
  const [low, top] = sliderBounds(id);
  const hz = low * (top / low) ** (Number($(`${id}-slider`).value) / 1000);
  // Three significant figures: a slider cannot place a finer value anyway.
  $(id).value = String(hz >= 100 ? Math.round(hz) : Number(hz.toPrecision(3)));
}

const gainToDb = (g) => (g > 0 && Number.isFinite(g) ? String(+(20 * Math.log10(g)).toFixed(4)) : '');
function gainChanged(fromDb) {
  if (fromDb) {
    const db = readNumber('gain-db');
    if (Number.isFinite(db)) $('gain').value = String(+(10 ** (db / 20)).toPrecision(9));
  } else {
    $('gain-db').value = gainToDb(readNumber('gain'));
  }
}

function showRuleFields() {
  const rule = selectedRule();
  for (const el of document.querySelectorAll('[data-rule]')) el.hidden = el.dataset.rule !== rule;
  const band = Number($('type').value) >= 2;
  for (const id of ['fc2', 'fc2-slider']) $(id).disabled = !band;
  $('fc2-note').textContent = band ? '' : 'band types only';
  $('window').disabled = rule === 'atten';
  if (rule === 'atten') $('window').value = String(KAISER);
  $('beta').disabled = rule === 'taps' && Number($('window').value) !== KAISER;
  $('df-note').textContent = rule === 'host' ? 'sets the tap count' : rule === 'atten' ? 'with the attenuation, sets taps and β' : 'marks the stopband edges only';
}

// ---- the design and what is shown of it

const plots = {
  magnitude: new Plot($('plot-magnitude'), 'magnitude'),
  phase: new Plot($('plot-phase'), 'phase'),
  impulse: new Plot($('plot-impulse'), 'impulse'),
  step: new Plot($('plot-step'), 'step'),
};
const tapTable = new TapTable($('tap-scroll'), $('tap-table'));
let lastGood = null;     // the latest accepted design: {p, taps, latency, tapCount, beta, rule, series …}
let previous = null;     // the one before it, for the overlay
let pinned = null;
let themeKey = 'auto';
let designCount = 0;
let drawnCount = 0;
let pendingInput = null; // when the input being answered was made

const hz = (v) => (v >= 10000 ? `${(v / 1000).toFixed(2)} kHz` : `${v.toFixed(1)} Hz`);
const hzList = (list) => (list.length ? list.map(hz).join(', ') : 'none');

function overlayDesign() {
  const choice = $('overlay').value;
  const other = choice === 'previous' ? previous : choice === 'pinned' ? pinned : null;
  return other ? { taps: other.taps, label: choice === 'previous' ? 'previous' : 'pinned' } : null;
}

// The plots' axes as the controls choose them; a design's series are
// computed for one view and drawn with it, whatever the controls say since.
const currentView = () => ({ points: plotPoints(), log: $('log-axis').checked, delay: $('phase-mode').value === 'delay',
                             buckets: PLOT_BUCKETS });

function redesign() {
  showRuleFields();
  const read = readParameters();
  designCount += 1;
  document.body.dataset.designs = String(designCount);
  for (const id of numberIds) $(id).removeAttribute('aria-invalid');
  if (read.empty) {
    designRequest += 1;  // what the worker still sends is stale now
    showRejected({ statusName: 'EMPTY', field: read.empty, message: `Enter a number for ${FIELD_LABELS[read.empty]}.`,
                   advice: `The field ${FIELD_LABELS[read.empty]} is empty or holds no number; the other fields are judged once it does.` }, null);
    return;
  }
  const overlay = overlayDesign();
  designRequest += 1;
  designWorker.postMessage({
    id: designRequest, parameters: read.p,
    view: currentView(),
    overlay: overlay ? { taps: overlay.taps } : null,
  });
  document.body.dataset.busy = 'true';
}

function showRejected(verdict, p) {
  $('message').textContent = verdict.message;
  $('advice').textContent = verdict.advice ?? advice(verdict, p, engine, selectedRule());
  $('verdict').hidden = false;
  $('plots').classList.add('stale');
  $('figures').classList.add('stale');
  const id = FIELD_IDS[verdict.field];
  if (id) $(id).setAttribute('aria-invalid', 'true');
  document.body.dataset.verdict = 'rejected';
  document.body.dataset.rejectedField = id ?? '';
  document.body.dataset.busy = 'false';
  soundDesignChanged();
}

designWorker.onmessage = ({ data }) => {
  if (data.id !== designRequest) return;  // overtaken
  if (data.error) {
    console.error(data.error);
    return;
  }
  if (data.figures) {
    showFigures(data.figures);
    document.body.dataset.busy = 'false';
    document.body.dataset.figures = String(data.id);
    return;
  }
  if (!data.verdict.ok) {
    // The set as the page read it, for the advice's numbers.
    const p = { ...engine.defaults(), ...readParameters().p };
    showRejected(data.verdict, p);
    return;
  }
  $('verdict').hidden = true;
  $('plots').classList.remove('stale');
  $('figures').classList.remove('stale');
  document.body.dataset.rejectedField = '';
  const { design } = data;
  const p = design.parameters;
  const changed = !lastGood || lastGood.taps.length !== design.taps.length || lastGood.taps.some((v, i) => v !== design.taps[i]);
  if (changed && lastGood) previous = lastGood;
  lastGood = { p, taps: design.taps, latency: design.latency, tapCount: design.tapCount, beta: design.beta,
               minimumPhase: design.minimumPhase,
               rule: design.rule, hz: data.hz, shown: data.shown, other: data.other, figures: null, view: data.view,
               overlayLabel: overlayDesign()?.label ?? null, atten: readParameters().p?.atten };
  drawDesign();
  tapTable.show(design.taps);
  $('tap-table-note').textContent = `${design.taps.length} taps.`;
  document.body.dataset.verdict = 'accepted';
  drawnCount += 1;
  document.body.dataset.drawn = String(drawnCount);
  if (pendingInput !== null) {
    window.quenzel.timings.push(performance.now() - pendingInput);
    pendingInput = null;
  }
  soundDesignChanged();
};

const fmt = (v) => (v === null || v === undefined ? null : v);

function drawDesign() {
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
  const { taps, shown } = lastGood;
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

function showFigures(fig) {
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

function describe(p) {
  const band = p.type >= 2 ? ` ${p.fc1}–${p.fc2} Hz` : ` ${p.fc1} Hz`;
  return `Quenzel ${engine.types[p.type]}${band}, ${engine.windows[p.window]} window, Fs ${p.fs} Hz, ` +
    `gain ${p.gain}, ${lastGood.taps.length} taps`;
}

// Inputs of one task (a slider's input and its field's) make one request;
// the worker drops a request that a newer one overtakes.
let scheduled = false;
function scheduleRedesign() {
  if (pendingInput === null) pendingInput = performance.now();
  if (scheduled) return;
  scheduled = true;
  queueMicrotask(() => {
    scheduled = false;
    redesign();
  });
}

for (const el of $('controls').querySelectorAll('input, select')) {
  el.addEventListener('input', () => {
    if (el.type === 'range') sliderMoved(el.dataset.for);
    else if (el.id in sliderRanges) placeSlider(el.id);
    if (el.id === 'fs') Object.keys(sliderRanges).forEach(placeSlider);
    if (el.id === 'gain' || el.id === 'gain-db') gainChanged(el.id === 'gain-db');
    updateAddress();
    scheduleRedesign();
  });
  el.addEventListener('change', commitToAddress);
}
for (const id of ['log-axis', 'phase-mode', 'overlay']) $(id).addEventListener('change', scheduleRedesign);
$('mag-zoom').addEventListener('change', drawDesign);
$('pin').addEventListener('click', () => {
  if (!lastGood) return;
  pinned = lastGood;
  $('pin-status').textContent = `Pinned: ${lastGood.taps.length} taps.`;
  $('overlay').value = 'pinned';
  scheduleRedesign();
});

// ---- the address: the whole design, one history entry per change

function controlState() {
  const state = {};
  for (const id of ['type', 'window', 'fs', 'fc1', 'fc2', 'df', 'gain', 'channels', 'taps', 'beta', 'atten']) state[id] = $(id).value;
  state.rule = selectedRule();
  state.minimumPhase = $('min-phase').checked;
  return state;
}

function applyState(state) {
  for (const [id, value] of Object.entries(state)) {
    if (id === 'minimumPhase') {
      $('min-phase').checked = value;
    } else if (id === 'rule') {
      const radio = document.querySelector(`input[name="rule"][value="${value}"]`);
      if (radio) radio.checked = true;
    } else if ($(id)) {
      $(id).value = value;
    }
  }
  gainChanged(false);
  Object.keys(sliderRanges).forEach(placeSlider);
}

// An edit (the keystrokes in a field, a slider's drag) is one history
// entry: its first input pushes one, the rest replace it, and its change
// event closes it. Each entry also holds the controls' whole state, so that
// going back to an address that says little (the page's own, without a
// query) restores the design it showed.
let entryOpen = false;
function updateAddress() {
  const state = controlState();
  const url = writeDesign(location.href, state, engine);
  if (url === location.href) {
    history.replaceState(state, '', url);
    return;
  }
  if (entryOpen) history.replaceState(state, '', url);
  else history.pushState(state, '', url);
  entryOpen = true;
}
function commitToAddress() {
  updateAddress();
  entryOpen = false;
}

window.addEventListener('popstate', (event) => {
  entryOpen = false;
  applyState(event.state ?? readDesign(location.href, engine).state);
  scheduleRedesign();
});

// ---- taps out

function tapText() {
  const format = TAP_FORMATS[$('tap-format').value];
  return { format, text: format.render(lastGood.taps, describe(lastGood.p)) };
}
// Fixed point holds no tap of 1 or more: say how many were saturated.
function saturationNote(format) {
  const n = format.fixedBits ? saturatedCount(lastGood.taps, format.fixedBits) : 0;
  return n === 0 ? '' : ` ${n} tap${n > 1 ? 's' : ''} of magnitude 1 or more saturated to the ` +
    `Q${format.fixedBits - 1} range: lower the gain for exact fixed-point taps.`;
}
$('copy-taps').addEventListener('click', async () => {
  if (!lastGood) return;
  const { format, text } = tapText();
  if (format.binary) {
    $('copy-status').textContent = `${format.label} is a binary file: use Download.`;
    return;
  }
  try {
    await navigator.clipboard.writeText(text);
    $('copy-status').textContent = `Copied.${saturationNote(format)}`;
  } catch {
    $('copy-status').textContent = 'The browser refused the clipboard; use Download.';
  }
});
$('download-taps').addEventListener('click', () => {
  if (!lastGood) return;
  const { format, text } = tapText();
  download(new Blob([text], { type: format.mime }), `quenzel-taps.${format.extension}`);
  $('copy-status').textContent = saturationNote(format).trim();
});

function download(blob, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 60000);
}

// ---- sound
//
// One state at a time: idle, decoding, filtering, filtered or failed. A new
// file or a new filtering run supersedes the one before (its token no
// longer matches); Cancel ends it. Play and Download work only on a result.

let sound = null;  // {name, samples, channels, sampleRate, filtered, latency, designAtFilter}
let soundToken = 0;

function setSoundState(state, status) {
  document.body.dataset.sound = state;
  if (status !== undefined) $('sound-status').textContent = status;
  const done = state === 'filtered';
  for (const id of ['play', 'download-wav']) $(id).disabled = !done;
  for (const el of document.querySelectorAll('input[name="ab"]')) el.disabled = !done;
  $('cancel').disabled = !(state === 'decoding' || state === 'filtering');
  $('progress').hidden = state !== 'filtering';
  soundDesignChanged();
}

async function openSoundFile(file) {
  const token = ++soundToken;
  cancelFiltering();
  stopPlayback();
  sound = null;
  $('sound-info').textContent = '';
  setSoundState('decoding', `Decoding ${file.name}…`);
  try {
    const decoded = await decodeSoundFile(await file.arrayBuffer());
    if (token !== soundToken) return;
    const frames = decoded.samples.length / decoded.channels;
    sound = { name: file.name, ...decoded, filtered: null };
    $('sound-info').textContent = `${file.name}: ${decoded.channels} channel${decoded.channels > 1 ? 's' : ''}, ` +
      `${decoded.sampleRate} Hz, ${(frames / decoded.sampleRate).toFixed(2)} s` +
      (decoded.resampled ? ' (the file states no rate this page reads; the browser resampled it)' : '');
    // The filter runs at the file's rate on the file's channels.
    $('fs').value = String(decoded.sampleRate);
    $('channels').value = String(decoded.channels);
    Object.keys(sliderRanges).forEach(placeSlider);
    commitToAddress();
    redesign();
    await filterSound(token);
  } catch (error) {
    if (token !== soundToken) return;
    sound = null;
    setSoundState('failed', `Could not use ${file.name}: ${error.message ?? error}`);
  }
}

async function filterSound(token = ++soundToken) {
  if (!sound) return;
  const read = readParameters();
  stopPlayback();
  if (read.empty) {
    setSoundState('failed', `Not filtered: enter a number for ${FIELD_LABELS[read.empty]}.`);
    return;
  }
  const p = read.p;
  $('progress').value = 0;
  // A result stays until a new one replaces it: a refused or cancelled run
  // leaves the last one to play and download.
  setSoundState('filtering', 'Filtering…');
  try {
    const result = await filterInWorker(p, sound.samples, sound.channels, (f) => { $('progress').value = f; });
    if (token !== soundToken) return;
    sound.filtered = result.output;
    sound.latency = result.latency;
    sound.designAtFilter = JSON.stringify(p);
    const how = result.method === 'partitioned' ? ' by partitioned FFT (not bit-exact: within about 1e-6 of full scale)' : '';
    setSoundState('filtered', `Filtered with ${result.tapCount} taps${how}; the output trails the input by ` +
      `${result.latency} frames, as in a host. Playback lines the two up.`);
  } catch (error) {
    if (token !== soundToken) return;
    const why = error.message === 'cancelled' ? 'Cancelled' : `Not filtered: ${error.message}`;
    if (sound.filtered) setSoundState('filtered', `${why}. The last result, of the design before, stays.`);
    else setSoundState('failed', error.message === 'cancelled' ? 'Cancelled.' : why);
  }
}

// "Filter again" is for a file whose result is missing or of another design.
function soundDesignChanged() {
  const state = document.body.dataset.sound;
  const busy = state === 'decoding' || state === 'filtering';
  if (!sound || busy) {
    $('refilter').disabled = true;
    return;
  }
  const read = readParameters();
  const refused = read.empty || document.body.dataset.verdict === 'rejected';
  const changed = !sound.filtered || refused || JSON.stringify(read.p) !== sound.designAtFilter;
  // A refused design has nothing to filter with: the last result stays.
  $('refilter').disabled = !changed || refused;
  if (changed && sound.filtered) {
    $('sound-status').textContent = refused
      ? 'The design is refused: the result of the last accepted one stays.'
      : 'The design changed since the file was filtered: Filter again to hear it.';
  }
}

$('refilter').addEventListener('click', () => filterSound());
$('cancel').addEventListener('click', () => {
  ++soundToken;
  cancelFiltering();
  if (sound?.filtered && document.body.dataset.sound === 'filtering') {
    setSoundState('filtered', 'Cancelled. The last result, of the design before, stays.');
  } else if (sound && document.body.dataset.sound === 'filtering') setSoundState('failed', 'Cancelled.');
  else {
    sound = null;
    setSoundState('idle', 'Cancelled.');
  }
});

const drop = $('drop');
drop.addEventListener('click', () => $('file').click());
drop.addEventListener('keydown', (e) => {
  if (e.key === 'Enter' || e.key === ' ') {
    e.preventDefault();
    $('file').click();
  }
});
$('file').addEventListener('change', () => {
  if ($('file').files[0]) openSoundFile($('file').files[0]);
});
drop.addEventListener('dragover', (e) => {
  e.preventDefault();
  drop.classList.add('over');
});
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', (e) => {
  e.preventDefault();
  drop.classList.remove('over');
  const file = e.dataTransfer?.files?.[0];
  if (file) openSoundFile(file);
});
// A file dropped anywhere else on the page would make the browser leave it.
window.addEventListener('dragover', (e) => e.preventDefault());
window.addEventListener('drop', (e) => e.preventDefault());

// The stream as a host hears it (its latency kept), or lined up with the
// input as `quenzel filter` writes it by default.
function filteredForDownload() {
  const n = sound.samples.length;
  if (!$('remove-latency').checked) return sound.filtered.subarray(0, n);
  const from = sound.latency * sound.channels;
  return sound.filtered.subarray(from, from + n);
}

$('download-wav').addEventListener('click', () => {
  if (!sound?.filtered) return;
  const format = $('wav-format').value;
  const base = sound.name.replace(/\.[^.]*$/, '');
  download(encodeWav(filteredForDownload(), sound.channels, sound.sampleRate, format), `${base}-quenzel.wav`);
});

// A/B: both versions play at once, lined up (the filtered one started its
// latency later into the stream), and the switch only moves two gains.
let playback = null;
let audioContext = null;

function toAudioBuffer(context, samples, channels, rate) {
  const frames = samples.length / channels;
  const buffer = context.createBuffer(channels, Math.max(1, frames), rate);
  for (let c = 0; c < channels; ++c) {
    const plane = buffer.getChannelData(c);
    for (let i = 0; i < frames; ++i) plane[i] = samples[i * channels + c];
  }
  return buffer;
}

// Web Audio plays nothing below 3 kHz (a context or buffer at a lower rate
// throws NotSupportedError). A slower sound is played k times as fast, its
// samples k times as many: zeros between them and the engine's own
// lowpass below the sound's Nyquist frequency taking the images away.
const LOWEST_PLAYBACK_RATE = 3000;
function playable(samples, channels, rate) {
  const k = Math.ceil(LOWEST_PLAYBACK_RATE / rate);
  if (k === 1) return { samples, rate };
  const fast = rate * k;
  const p = { ...engine.defaults(), type: engine.typeFromName('lowpass'), window: KAISER, fs: fast,
              fc1: 0.45 * rate, df: 0.1 * rate, gain: k, channels };
  const frames = samples.length / channels;
  const latency = engine.design(p).latency;
  const stuffed = new Float32Array((frames * k + latency) * channels);
  for (let i = 0; i < frames; ++i) {
    for (let c = 0; c < channels; ++c) stuffed[i * k * channels + c] = samples[i * channels + c];
  }
  const out = engine.filter(p, stuffed, { channels });
  return { samples: out.subarray(latency * channels), rate: fast };
}

function selectedVersion() {
  return document.querySelector('input[name="ab"]:checked').value;
}

function startPlayback() {
  if (!sound?.filtered) return;
  const a = playable(sound.samples, sound.channels, sound.sampleRate);
  const b = playable(sound.filtered.subarray(0, sound.samples.length), sound.channels, sound.sampleRate);
  if (!audioContext || audioContext.sampleRate !== a.rate) {
    audioContext?.close();
    audioContext = new AudioContext({ sampleRate: a.rate });
  }
  const ctx = audioContext;
  const original = toAudioBuffer(ctx, a.samples, sound.channels, a.rate);
  const filtered = toAudioBuffer(ctx, b.samples, sound.channels, b.rate);
  const start = ctx.currentTime + 0.05;
  const voices = {};
  for (const [key, buffer, offset] of [['a', original, 0], ['b', filtered, sound.latency / sound.sampleRate]]) {
    const source = ctx.createBufferSource();
    source.buffer = buffer;
    const gain = ctx.createGain();
    gain.gain.value = key === selectedVersion() ? 1 : 0;
    source.connect(gain).connect(ctx.destination);
    source.start(start, offset);
    voices[key] = { source, gain };
  }
  voices.a.source.onended = stopPlayback;
  playback = voices;
  $('play').textContent = 'Stop';
}

function stopPlayback() {
  if (!playback) return;
  for (const { source } of Object.values(playback)) {
    source.onended = null;
    try { source.stop(); } catch { /* already ended */ }
  }
  playback = null;
  $('play').textContent = 'Play';
}

$('play').addEventListener('click', () => {
  if (playback) {
    stopPlayback();
    return;
  }
  try {
    startPlayback();
  } catch (error) {
    stopPlayback();
    $('sound-status').textContent = `Could not play ${sound?.name ?? 'the file'}: ${error.message ?? error}`;
  }
});
for (const radio of document.querySelectorAll('input[name="ab"]')) {
  radio.addEventListener('change', () => {
    if (!playback) return;
    const now = audioContext.currentTime;
    for (const [key, { gain }] of Object.entries(playback)) gain.gain.setTargetAtTime(key === selectedVersion() ? 1 : 0, now, 0.01);
  });
}

// ---- theme

function applyTheme(choice) {
  if (choice === 'auto') document.documentElement.removeAttribute('data-theme');
  else document.documentElement.dataset.theme = choice;
  const dark = choice === 'dark' || (choice === 'auto' && matchMedia('(prefers-color-scheme: dark)').matches);
  themeKey = dark ? 'dark' : 'light';
  drawDesign();
}
const savedTheme = localStorage.getItem('quenzel-theme') ?? 'auto';
$('theme').value = savedTheme;
$('theme').addEventListener('change', () => {
  localStorage.setItem('quenzel-theme', $('theme').value);
  applyTheme($('theme').value);
});
matchMedia('(prefers-color-scheme: dark)').addEventListener('change', () => applyTheme($('theme').value));

// ---- start

{
  const { state, ignored } = readDesign(location.href, engine);
  applyState(state);
  history.replaceState(controlState(), '', location.href);
  $('address-note').hidden = ignored.length === 0;
  $('address-note').textContent = ignored.length === 0 ? '' : `The address's ${ignored.join(', ')} ` +
    `${ignored.length > 1 ? 'are' : 'is'} not understood here and left as the page has it.`;
}
setSoundState('idle', '');
applyTheme(savedTheme);
redesign();
// Ready once the first design is drawn (or refused) and the filter's
// worker has loaded.
await filterWorkerReady;
await new Promise((resolve) => {
  const check = () => (document.body.dataset.verdict ? resolve() : setTimeout(check, 5));
  check();
});
performance.mark('quenzel-ready');
document.body.dataset.ready = 'true';
