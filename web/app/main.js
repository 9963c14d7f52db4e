// The page: controls → the engine's verdict → plots, figures and taps; a
// dropped sound file filtered in a worker, played A/B and downloaded.
import { chooseBuild, browserHasSimd, kaiserOrder, loadEngine, withDefaults, KAISER_BETA } from './engine.js';
import { advice } from './advice.js';
import { Plot } from './plots.js';
import { figures, frequencyGrid, plotSeries, sampleOnGrid, stepResponse } from './response.js';
import { decodeSoundFile, encodeWav } from './sound-file.js';
import { TAP_FORMATS } from './taps-format.js';

const $ = (id) => document.getElementById(id);
const TYPE_NAMES = ['lowpass', 'highpass', 'bandpass', 'bandstop'];
const WINDOW_NAMES = ['Hamming', 'Hann', 'Blackman', 'rectangular', 'Kaiser'];
const TABLE_ROWS = 4096;  // more rows than this only slow the page; downloads have them all
const PLOT_POINTS = 1200;

// ---- the engine, on this thread for designs and in a worker for streams

const build = chooseBuild(location.search);
const engine = await loadEngine(build);

const worker = new Worker(new URL('./filter-worker.js', import.meta.url), { type: 'module' });
const pending = new Map();
let nextRequest = 1;
worker.onmessage = ({ data }) => {
  const request = pending.get(data.id);
  if (!request) return;
  if (data.progress !== undefined) {
    request.onProgress(data.progress);
  } else {
    pending.delete(data.id);
    if (data.error !== undefined) request.reject(new Error(data.error));
    else request.resolve(data.output);
  }
};

// The engine's output for the whole stream (its latency kept, as a host
// sees it). `samples` is left as it was.
function filterInWorker(parameters, samples, channels, onProgress = () => {}) {
  return new Promise((resolve, reject) => {
    const id = nextRequest++;
    pending.set(id, { resolve, reject, onProgress });
    const copy = Float32Array.from(samples);
    worker.postMessage({ id, build, parameters: { ...parameters }, samples: copy, channels }, [copy.buffer]);
  });
}

window.quenzel = Object.freeze({
  version: engine.version,
  build,                  // "simd" or "scalar": the module this page loaded
  kernel: engine.kernel,  // "wasm_simd" or "reference": the convolution it runs
  simd: browserHasSimd(),
  design(p) {
    const { ok, message, taps, latency } = engine.design(p);
    return { ok, message, taps, latency };
  },
  filter(p, samples, channels) {
    return filterInWorker(p, samples, channels);
  },
  kaiserord: (atten, df, fs) => kaiserOrder(atten, df, fs),
});

$('build').textContent = build === 'simd' ? 'WebAssembly SIMD' : 'WebAssembly, scalar';
$('build').title = `convolution kernel: ${engine.kernel}`;
$('version').textContent = `Library ${engine.version}, kernel ${engine.kernel}.`;

// ---- controls

const numberIds = ['fs', 'fc1', 'fc2', 'df', 'gain', 'taps', 'beta', 'atten'];
const readNumber = (id) => {
  const text = $(id).value.trim();
  return text === '' ? NaN : Number(text);
};

function selectedRule() {
  return document.querySelector('input[name="rule"]:checked').value;
}

// The set the controls describe, in the script API's form.
function readParameters() {
  const p = {
    type: Number($('type').value), window: Number($('window').value),
    fs: readNumber('fs'), fc1: readNumber('fc1'), fc2: readNumber('fc2'),
    gain: readNumber('gain'), df: readNumber('df'), channels: Math.trunc(readNumber('channels')),
  };
  if (!Number.isFinite(p.channels)) p.channels = 0;
  const rule = selectedRule();
  if (rule === 'taps') {
    p.tapCount = readNumber('taps');
    p.beta = readNumber('beta');
  } else if (rule === 'atten') {
    p.atten = readNumber('atten');
  }
  return p;
}

// Log sliders beside the frequency fields: position 0 … 1000 over
// [lowest, Fs/2].
const sliderRanges = { fc1: 1, fc2: 1, df: 20 };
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

function showRuleFields() {
  const rule = selectedRule();
  for (const el of document.querySelectorAll('[data-rule]')) el.hidden = el.dataset.rule !== rule;
  const band = Number($('type').value) >= 2;
  for (const id of ['fc2', 'fc2-slider']) $(id).disabled = !band;
  $('fc2-note').textContent = band ? '' : 'band types only';
  $('window').disabled = rule === 'atten';
  if (rule === 'atten') $('window').value = '4';
  $('df-note').textContent = rule === 'host' ? 'sets the tap count' : rule === 'atten' ? 'with the attenuation, sets taps and β' : 'marks the stopband edges only';
  const gain = readNumber('gain');
  $('gain-db').textContent = gain > 0 ? `${(20 * Math.log10(gain)).toFixed(2)} dB` : '';
}

// ---- the design and what is shown of it

const plots = {
  magnitude: new Plot($('plot-magnitude'), 'magnitude'),
  phase: new Plot($('plot-phase'), 'phase'),
  impulse: new Plot($('plot-impulse'), 'impulse'),
  step: new Plot($('plot-step'), 'step'),
};
let lastGood = null;     // {p, taps, latency, beta}
let themeKey = 'auto';
let designCount = 0;

const hz = (v) => (v >= 10000 ? `${(v / 1000).toFixed(2)} kHz` : `${v.toFixed(1)} Hz`);
const hzList = (list) => (list.length ? list.map(hz).join(', ') : 'none');

function redesign() {
  showRuleFields();
  const p = readParameters();
  const result = engine.design(p);
  designCount += 1;
  for (const id of numberIds) $(id).removeAttribute('aria-invalid');
  if (!result.ok) {
    $('message').textContent = result.message;
    $('advice').textContent = advice(result.message, withDefaults(p));
    $('verdict').hidden = false;
    $('plots').classList.add('stale');
    $('figures').classList.add('stale');
    markInvalid(result.message);
  } else {
    $('verdict').hidden = true;
    $('plots').classList.remove('stale');
    $('figures').classList.remove('stale');
    const full = withDefaults(p);
    full.window = result.rule.window;
    lastGood = { p: full, taps: result.taps, latency: result.latency, rule: result.rule };
    drawDesign();
    fillTapTable();
  }
  document.body.dataset.designs = String(designCount);
  document.body.dataset.verdict = result.ok ? 'accepted' : 'rejected';
  soundDesignChanged();
}

function markInvalid(message) {
  const fields = [['(Fc1)', 'fc1'], ['(Fc2)', 'fc2'], ['(dF)', 'df'], ['(Fs)', 'fs'], ['gain', 'gain'],
                  ['channels', 'channels'], ['taps', 'taps'], ['beta', 'beta'], ['attenuation', 'atten']];
  for (const [word, id] of fields) if (message.split('\n')[0].includes(word)) $(id).setAttribute('aria-invalid', 'true');
}

function drawDesign() {
  if (!lastGood) return;
  const { p, taps, latency, rule } = lastGood;
  const grid = sampleOnGrid(taps, p.fs);
  const log = $('log-axis').checked;
  const f = frequencyGrid(p.fs, PLOT_POINTS, log);
  const series = plotSeries(grid, f);
  const delay = $('phase-mode').value === 'delay';
  const x = Array.from(f);
  plots.magnitude.show([x, series.db], { log }, themeKey);
  plots.phase.show([x, delay ? series.delay : series.phase], { log, delay }, themeKey);
  const index = Array.from(taps, (v, i) => i);
  const points = taps.length <= 200;
  plots.impulse.show([index, Array.from(taps)], { points }, themeKey);
  plots.step.show([index, Array.from(stepResponse(taps))], { points }, themeKey);

  const fig = figures(taps, p, grid);
  $('fig-taps').textContent = String(taps.length);
  $('fig-latency').textContent = `${latency} frames (${((1000 * latency) / p.fs).toFixed(2)} ms)`;
  $('fig-3db').textContent = hzList(fig.minus3);
  $('fig-6db').textContent = hzList(fig.minus6);
  $('fig-stopband').textContent = fig.stopband
    ? `${(20 * Math.log10(fig.stopband.magnitude)).toFixed(1)} dB at ${hz(fig.stopband.hz)}`
    : 'none (the corners are closer than dF)';
  $('fig-beta').textContent = p.window !== 4 ? 'not used' : String(+(rule.explicit ? rule.beta : KAISER_BETA).toFixed(4));
  if (selectedRule() === 'atten' && rule.explicit && Number.isFinite(rule.tapCount)) {
    $('atten-note').textContent = `Kaiser's estimate: ${rule.tapCount} taps, β ${rule.beta.toFixed(4)}.`;
  }
}

function describe(p) {
  const band = p.type >= 2 ? ` ${p.fc1}–${p.fc2} Hz` : ` ${p.fc1} Hz`;
  return `Quenzel ${TYPE_NAMES[p.type] ?? 'filter'}${band}, ${WINDOW_NAMES[p.window] ?? ''} window, Fs ${p.fs} Hz, ` +
    `gain ${p.gain}, ${lastGood.taps.length} taps`;
}

function fillTapTable() {
  const { taps } = lastGood;
  const body = $('tap-table').tBodies[0];
  const centre = (taps.length - 1) / 2;
  const rows = [];
  const shown = Math.min(taps.length, TABLE_ROWS);
  for (let i = 0; i < shown; ++i) rows.push(`<tr><td>${i}</td><td>${i - centre}</td><td>${taps[i].toPrecision(9)}</td></tr>`);
  body.innerHTML = rows.join('');
  $('tap-table-note').textContent = shown < taps.length
    ? `The first ${shown} of ${taps.length} taps; copy or download for all of them.` : '';
}

let scheduled = false;
function scheduleRedesign() {
  if (scheduled) return;
  scheduled = true;
  requestAnimationFrame(() => {
    scheduled = false;
    redesign();
  });
}

for (const el of $('controls').querySelectorAll('input, select')) {
  el.addEventListener('input', () => {
    if (el.type === 'range') sliderMoved(el.dataset.for);
    else if (el.id in sliderRanges) placeSlider(el.id);
    if (el.id === 'fs') Object.keys(sliderRanges).forEach(placeSlider);
    scheduleRedesign();
  });
}
$('log-axis').addEventListener('change', drawDesign);
$('phase-mode').addEventListener('change', drawDesign);

// ---- taps out

function tapText() {
  const format = TAP_FORMATS[$('tap-format').value];
  return { format, text: format.render(lastGood.taps, describe(lastGood.p)) };
}
$('copy-taps').addEventListener('click', async () => {
  if (!lastGood) return;
  try {
    await navigator.clipboard.writeText(tapText().text);
    $('copy-status').textContent = 'Copied.';
  } catch {
    $('copy-status').textContent = 'The browser refused the clipboard; use Download.';
  }
});
$('download-taps').addEventListener('click', () => {
  if (!lastGood) return;
  const { format, text } = tapText();
  download(new Blob([text], { type: format.mime }), `quenzel-taps.${format.extension}`);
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

let sound = null;  // {name, samples, channels, sampleRate, filtered, latency, designAtFilter}

function setSoundControls(enabled) {
  for (const id of ['play', 'download-wav', 'refilter']) $(id).disabled = !enabled;
  for (const el of document.querySelectorAll('input[name="ab"]')) el.disabled = !enabled;
}

async function openSoundFile(file) {
  stopPlayback();
  setSoundControls(false);
  document.body.dataset.sound = 'decoding';
  $('sound-status').textContent = `Decoding ${file.name}…`;
  try {
    const decoded = await decodeSoundFile(await file.arrayBuffer());
    const frames = decoded.samples.length / decoded.channels;
    sound = { name: file.name, ...decoded, filtered: null };
    $('sound-info').textContent = `${file.name}: ${decoded.channels} channel${decoded.channels > 1 ? 's' : ''}, ` +
      `${decoded.sampleRate} Hz, ${(frames / decoded.sampleRate).toFixed(2)} s` +
      (decoded.resampled ? ' (the file states no rate this page reads; the browser resampled it)' : '');
    // The filter runs at the file's rate on the file's channels.
    $('fs').value = String(decoded.sampleRate);
    $('channels').value = String(decoded.channels);
    Object.keys(sliderRanges).forEach(placeSlider);
    redesign();
    await filterSound();
  } catch (error) {
    sound = null;
    document.body.dataset.sound = 'failed';
    $('sound-status').textContent = `Could not use ${file.name}: ${error.message ?? error}`;
  }
}

async function filterSound() {
  if (!sound) return;
  const p = readParameters();
  stopPlayback();
  setSoundControls(false);
  $('progress').hidden = false;
  $('progress').value = 0;
  document.body.dataset.sound = 'filtering';
  $('sound-status').textContent = 'Filtering…';
  const verdict = engine.design({ ...p, channels: sound.channels });
  try {
    sound.filtered = await filterInWorker(p, sound.samples, sound.channels, (f) => { $('progress').value = f; });
    sound.latency = verdict.latency;
    sound.designAtFilter = JSON.stringify(p);
    $('sound-status').textContent = `Filtered with ${verdict.taps.length} taps; the output trails the input by ` +
      `${verdict.latency} frames, as in a host. Playback lines the two up.`;
    document.body.dataset.sound = 'filtered';
    setSoundControls(true);
    $('refilter').disabled = true;
  } catch (error) {
    document.body.dataset.sound = 'failed';
    $('sound-status').textContent = `Not filtered: ${error.message}`;
    $('refilter').disabled = false;
  } finally {
    $('progress').hidden = true;
  }
}

function soundDesignChanged() {
  if (!sound || !sound.filtered) return;
  const changed = JSON.stringify(readParameters()) !== sound.designAtFilter;
  $('refilter').disabled = !changed;
  if (changed) $('sound-status').textContent = 'The design changed since the file was filtered: Filter again to hear it.';
}

$('refilter').addEventListener('click', filterSound);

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

$('download-wav').addEventListener('click', () => {
  if (!sound?.filtered) return;
  const format = $('wav-format').value;
  const base = sound.name.replace(/\.[^.]*$/, '');
  download(encodeWav(sound.filtered, sound.channels, sound.sampleRate, format), `${base}-quenzel.wav`);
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

function selectedVersion() {
  return document.querySelector('input[name="ab"]:checked').value;
}

function startPlayback() {
  if (!sound?.filtered) return;
  if (!audioContext || audioContext.sampleRate !== sound.sampleRate) {
    audioContext?.close();
    audioContext = new AudioContext({ sampleRate: sound.sampleRate });
  }
  const ctx = audioContext;
  const original = toAudioBuffer(ctx, sound.samples, sound.channels, sound.sampleRate);
  const filtered = toAudioBuffer(ctx, sound.filtered, sound.channels, sound.sampleRate);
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

$('play').addEventListener('click', () => (playback ? stopPlayback() : startPlayback()));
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

Object.keys(sliderRanges).forEach(placeSlider);
applyTheme(savedTheme);
redesign();
document.body.dataset.ready = 'true';
