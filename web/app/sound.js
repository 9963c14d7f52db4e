// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A sound file dropped or chosen, decoded, filtered in the worker with the
// controls' design, and played.
//
// One state at a time: idle, decoding, filtering, filtered or failed. A new
// file or a new filtering run supersedes the one before (its token no
// longer matches); Cancel ends it. Play and Download work only on a result.
import { $ } from './dom.js';
import { FIELD_LABELS, readParameters } from './controls.js';
import { cancelFiltering, filterInWorker } from './filter-client.js';
import { isPlaying, startPlayback, stopPlayback } from './playback.js';
import { decodeSoundFile } from './sound-file.js';

export let sound = null;  // {name, samples, channels, sampleRate, filtered, latency, designAtFilter}
let soundToken = 0;
// Called with a decoded file before it is filtered (the design follows its rate and channels).
let fileDecoded = () => {};

export function setSoundState(state, status) {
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
    fileDecoded(decoded);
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
export function soundDesignChanged() {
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

// The sound panel's buttons and the drop zone; `onDecoded(decoded)` runs
// for each file decoded, before it is filtered.
export function setUpSound(onDecoded) {
  fileDecoded = onDecoded;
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

  $('play').addEventListener('click', () => {
    if (isPlaying()) {
      stopPlayback();
      return;
    }
    try {
      startPlayback(sound);
    } catch (error) {
      stopPlayback();
      $('sound-status').textContent = `Could not play ${sound?.name ?? 'the file'}: ${error.message ?? error}`;
    }
  });
}
