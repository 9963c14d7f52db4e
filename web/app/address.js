// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The address holds the whole design (url-state.js writes and reads it):
// one history entry per change, and back and forward restore the controls.
import { $ } from './dom.js';
import { engine } from './engine.js';
import { gainChanged, placeSliders, selectedRule } from './controls.js';
import { readDesign, writeDesign } from './url-state.js';

export function controlState() {
  const state = {};
  for (const id of ['type', 'window', 'fs', 'fc1', 'fc2', 'df', 'gain', 'channels', 'taps', 'beta', 'atten']) state[id] = $(id).value;
  state.rule = selectedRule();
  state.minimumPhase = $('min-phase').checked;
  return state;
}

export function applyState(state) {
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
  placeSliders();
}

// An edit (the keystrokes in a field, a slider's drag) is one history
// entry: its first input pushes one, the rest replace it, and its change
// event closes it. Each entry also holds the controls' whole state, so that
// going back to an address that says little (the page's own, without a
// query) restores the design it showed.
let entryOpen = false;
export function updateAddress() {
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
export function commitToAddress() {
  updateAddress();
  entryOpen = false;
}

// Back and forward: the entry's controls, then `changed()` to redesign.
export function followHistory(changed) {
  window.addEventListener('popstate', (event) => {
    entryOpen = false;
    applyState(event.state ?? readDesign(location.href, engine).state);
    changed();
  });
}

// The controls the page's address gives at load; what it says that names
// nothing is noted beside them.
export function applyAddress() {
  const { state, ignored } = readDesign(location.href, engine);
  applyState(state);
  history.replaceState(controlState(), '', location.href);
  $('address-note').hidden = ignored.length === 0;
  $('address-note').textContent = ignored.length === 0 ? '' : `The address's ${ignored.join(', ')} ` +
    `${ignored.length > 1 ? 'are' : 'is'} not understood here and left as the page has it.`;
}
