// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The parameter controls: filled from the library's names and defaults,
// read into the script API's form, the log sliders beside the frequency
// fields, the gain in two units, and the fields each rule shows.
import { $ } from './dom.js';
import { KAISER, constants, engine } from './engine.js';

export const numberIds = ['fs', 'fc1', 'fc2', 'df', 'gain', 'channels', 'taps', 'beta', 'atten'];
export const FIELD_IDS = { fs: 'fs', fc1: 'fc1', fc2: 'fc2', df: 'df', gain: 'gain', channels: 'channels', tapCount: 'taps',
                           beta: 'beta', atten: 'atten', type: 'type', window: 'window' };
export const FIELD_LABELS = { fs: 'Fs', fc1: 'Fc1', fc2: 'Fc2', df: 'dF', gain: 'the gain', channels: 'Channels', taps: 'Taps',
                              beta: 'β', atten: 'the attenuation' };
export const readNumber = (id) => {
  const text = $(id).value.trim();
  return text === '' ? NaN : Number(text);
};

// The type and window menus from the library's names, on the host's
// defaults, and the host rule's β.
export function fillControls() {
  const titleCase = (name) => name[0].toUpperCase() + name.slice(1);
  const hostDefaults = engine.defaults();
  for (const [id, names] of [['type', engine.types], ['window', engine.windows]]) {
    $(id).replaceChildren(...names.map((name, code) => new Option(titleCase(name), String(code))));
    $(id).value = String(hostDefaults[id]);
  }
  for (const id of ['fs', 'fc1', 'df', 'gain', 'channels']) $(id).value = String(hostDefaults[id]);
  $('beta').value = String(+constants.KAISER_BETA.toFixed(4));
}

export function selectedRule() {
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
export function readParameters() {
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
export const sliderRanges = { fc1: 1, fc2: 1, df: constants.MIN_DF };
function sliderBounds(id) {
  const fs = readNumber('fs');
  const top = Number.isFinite(fs) && fs > 0 ? fs / 2 : 22050;
  const low = Math.min(sliderRanges[id], top / 2);
  return [low, top];
}
export function placeSlider(id) {
  const [low, top] = sliderBounds(id);
  const v = readNumber(id);
  const position = Number.isFinite(v) && v > 0 ? (1000 * Math.log(v / low)) / Math.log(top / low) : 0;
  $(`${id}-slider`).value = String(Math.round(Math.min(1000, Math.max(0, position))));
}
export function placeSliders() {
  Object.keys(sliderRanges).forEach(placeSlider);
}
export function sliderMoved(id) {
  const [low, top] = sliderBounds(id);
  const hz = low * (top / low) ** (Number($(`${id}-slider`).value) / 1000);
  // Three significant figures: a slider cannot place a finer value anyway.
  $(id).value = String(hz >= 100 ? Math.round(hz) : Number(hz.toPrecision(3)));
}

const gainToDb = (g) => (g > 0 && Number.isFinite(g) ? String(+(20 * Math.log10(g)).toFixed(4)) : '');
export function gainChanged(fromDb) {
  if (fromDb) {
    const db = readNumber('gain-db');
    if (Number.isFinite(db)) $('gain').value = String(+(10 ** (db / 20)).toPrecision(9));
  } else {
    $('gain-db').value = gainToDb(readNumber('gain'));
  }
}

export function showRuleFields() {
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
