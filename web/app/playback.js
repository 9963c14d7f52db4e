// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A/B playback of a filtered sound: both versions play at once, lined up
// (the filtered one started its latency later into the stream), and the
// switch only moves two gains.
import { $ } from './dom.js';
import { KAISER, engine } from './engine.js';

let playback = null;
let audioContext = null;

export const isPlaying = () => playback !== null;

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

// `sound`: {samples, channels, sampleRate, filtered, latency}.
export function startPlayback(sound) {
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

export function stopPlayback() {
  if (!playback) return;
  for (const { source } of Object.values(playback)) {
    source.onended = null;
    try { source.stop(); } catch { /* already ended */ }
  }
  playback = null;
  $('play').textContent = 'Play';
}

// The A/B switch: the chosen version's gain up, the other's down.
for (const radio of document.querySelectorAll('input[name="ab"]')) {
  radio.addEventListener('change', () => {
    if (!playback) return;
    const now = audioContext.currentTime;
    for (const [key, { gain }] of Object.entries(playback)) gain.gain.setTargetAtTime(key === selectedVersion() ? 1 : 0, now, 0.01);
  });
}
