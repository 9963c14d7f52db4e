// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The page: controls → the design worker (the library's verdict, taps and
// responses) → plots, figures and taps; a dropped sound file filtered in a
// worker, played A/B and downloaded. The address holds the design. This
// file wires those parts together, answers the design worker and gives
// scripts the engine (window.quenzel).
import { QuenzelError, hasSimd } from '../package/quenzel.js';
import { advice } from './advice.js';
import { applyAddress, commitToAddress, followHistory, updateAddress } from './address.js';
import {
  FIELD_IDS, FIELD_LABELS, fillControls, gainChanged, numberIds, placeSlider, placeSliders, readParameters,
  selectedRule, showRuleFields, sliderMoved, sliderRanges,
} from './controls.js';
import { currentView, drawDesign, overlayDesign, pinDesign, showAccepted, showFigures } from './design-view.js';
import { $ } from './dom.js';
import './downloads.js';
import { build, constants, designWorker, engine, module } from './engine.js';
import { filterInWorker, filterWorkerReady, startFilterWorker } from './filter-client.js';
import { setSoundState, setUpSound, soundDesignChanged } from './sound.js';
import { setUpTheme } from './theme.js';

// One request at a time per worker; a newer one supersedes.
designWorker.postMessage({ module, build });
let designRequest = 0;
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
fillControls();

// ---- the design: the controls' set to the worker, its answer shown

let designCount = 0;
let drawnCount = 0;
let pendingInput = null; // when the input being answered was made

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
  showAccepted(data, readParameters().p?.atten);
  drawnCount += 1;
  document.body.dataset.drawn = String(drawnCount);
  if (pendingInput !== null) {
    window.quenzel.timings.push(performance.now() - pendingInput);
    pendingInput = null;
  }
  soundDesignChanged();
};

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
    if (el.id === 'fs') placeSliders();
    if (el.id === 'gain' || el.id === 'gain-db') gainChanged(el.id === 'gain-db');
    updateAddress();
    scheduleRedesign();
  });
  el.addEventListener('change', commitToAddress);
}
for (const id of ['log-axis', 'phase-mode', 'overlay']) $(id).addEventListener('change', scheduleRedesign);
$('mag-zoom').addEventListener('change', drawDesign);
$('pin').addEventListener('click', () => {
  if (pinDesign()) scheduleRedesign();
});
followHistory(scheduleRedesign);

// A file's rate and channels become the design's.
setUpSound((decoded) => {
  $('fs').value = String(decoded.sampleRate);
  $('channels').value = String(decoded.channels);
  placeSliders();
  commitToAddress();
  redesign();
});

// ---- start

applyAddress();
setSoundState('idle', '');
setUpTheme();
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
