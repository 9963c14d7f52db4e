// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What leaves the page: the taps, copied or downloaded in the chosen
// format, and the filtered sound as WAV.
import { $ } from './dom.js';
import { engine } from './engine.js';
import { designs } from './design-view.js';
import { sound } from './sound.js';
import { encodeWav } from './sound-file.js';
import { TAP_FORMATS, saturatedCount } from './taps-format.js';

function download(blob, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 60000);
}

function describe(p) {
  const band = p.type >= 2 ? ` ${p.fc1}–${p.fc2} Hz` : ` ${p.fc1} Hz`;
  return `Quenzel ${engine.types[p.type]}${band}, ${engine.windows[p.window]} window, Fs ${p.fs} Hz, ` +
    `gain ${p.gain}, ${designs.lastGood.taps.length} taps`;
}

function tapText() {
  const format = TAP_FORMATS[$('tap-format').value];
  return { format, text: format.render(designs.lastGood.taps, describe(designs.lastGood.p)) };
}
// Fixed point holds no tap of 1 or more: say how many were saturated.
function saturationNote(format) {
  const n = format.fixedBits ? saturatedCount(designs.lastGood.taps, format.fixedBits) : 0;
  return n === 0 ? '' : ` ${n} tap${n > 1 ? 's' : ''} of magnitude 1 or more saturated to the ` +
    `Q${format.fixedBits - 1} range: lower the gain for exact fixed-point taps.`;
}
$('copy-taps').addEventListener('click', async () => {
  if (!designs.lastGood) return;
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
  if (!designs.lastGood) return;
  const { format, text } = tapText();
  download(new Blob([text], { type: format.mime }), `quenzel-taps.${format.extension}`);
  $('copy-status').textContent = saturationNote(format).trim();
});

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
