// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Sound files in and out. WAV, AIFF and FLAC are decoded here
// (pcm-decode.js) to exactly the floats libsndfile reads, so the page filters
// what `quenzel filter` filters; other formats are the browser's, decoded
// at the rate their header states so that nothing is resampled. Output is
// WAV: float32, or 16- or 24-bit PCM.
import { decodePcm } from './pcm-decode.js';

const MP3_RATES = { 3: [44100, 48000, 32000], 2: [22050, 24000, 16000], 0: [11025, 12000, 8000] };

// The sample rate the header of a file the browser decodes states, or 0.
export function headerSampleRate(bytes) {
  const b = new Uint8Array(bytes);
  const view = new DataView(b.buffer, b.byteOffset, b.byteLength);
  const text = (at, n) => String.fromCharCode(...b.subarray(at, at + n));
  if (b.length >= 40 && text(0, 4) === 'OggS') {
    const head = text(28, 8);
    if (head.startsWith('\x01vorbis')) return view.getUint32(40, true);
    if (head === 'OpusHead') return 48000;  // Opus always decodes at 48 kHz
    return 0;
  }
  // MPEG audio: the first frame header after an ID3v2 tag.
  let at = 0;
  if (b.length >= 10 && text(0, 3) === 'ID3') {
    at = 10 + ((b[6] & 0x7f) << 21 | (b[7] & 0x7f) << 14 | (b[8] & 0x7f) << 7 | (b[9] & 0x7f));
  }
  for (const end = Math.min(b.length - 4, at + 0x10000); at < end; ++at) {  // the first 64 KiB
    if (b[at] !== 0xff || (b[at + 1] & 0xe0) !== 0xe0) continue;
    const version = (b[at + 1] >> 3) & 3;
    const layer = (b[at + 1] >> 1) & 3;
    const rateIndex = (b[at + 2] >> 2) & 3;
    const bitrate = b[at + 2] >> 4;
    if (version === 1 || layer === 0 || rateIndex === 3 || bitrate === 15) continue;
    return MP3_RATES[version][rateIndex];
  }
  return 0;
}

// The first bytes, as text where they are printable, else in hex.
function describeStart(bytes) {
  const b = new Uint8Array(bytes, 0, Math.min(8, bytes.byteLength));
  const printable = b.every((c) => c >= 0x20 && c < 0x7f);
  return printable ? `"${String.fromCharCode(...b)}"` : Array.from(b, (c) => c.toString(16).padStart(2, '0')).join(' ');
}

// {samples (interleaved), channels, sampleRate, resampled, decoder}.
// `resampled` is true when the browser chose the rate.
export async function decodeSoundFile(bytes) {
  if (bytes.byteLength === 0) throw new Error('the file is empty (0 bytes)');
  const exact = decodePcm(bytes);
  if (exact) return { ...exact, resampled: false, decoder: 'page' };
  const stated = headerSampleRate(bytes);
  const rate = stated >= 3000 && stated <= 768000 ? stated : 48000;
  const context = new OfflineAudioContext(1, 1, rate);
  let buffer;
  try {
    buffer = await context.decodeAudioData(bytes.slice(0));
  } catch {
    throw new Error(`not a sound file this page or browser can read (it begins ${describeStart(bytes)}); ` +
      'WAV, AIFF, FLAC, and the Ogg, MP3 and other files the browser decodes are');
  }
  const channels = buffer.numberOfChannels;
  const frames = buffer.length;
  const samples = new Float32Array(frames * channels);
  for (let c = 0; c < channels; ++c) {
    const plane = buffer.getChannelData(c);
    for (let i = 0; i < frames; ++i) samples[i * channels + c] = plane[i];
  }
  return { samples, channels, sampleRate: buffer.sampleRate, resampled: stated !== buffer.sampleRate, decoder: 'browser' };
}

// The integer code of `value` at `bits`: scaled by 2^(bits-1) (exact),
// rounded to nearest with ties to even and clipped, as `quenzel filter
// --dither none` writes it; NaN is 0.
export function pcmCode(value, bits) {
  const full = 2 ** (bits - 1);
  const x = value * full;
  if (Number.isNaN(x)) return 0;
  let r = Math.round(x);  // ties toward +∞
  if (r - x === 0.5 && r % 2 !== 0) r -= 1;
  return r > full - 1 ? full - 1 : r < -full ? -full : r;
}

const PCM_BITS = { pcm16: 16, pcm24: 24 };

// A WAV file of interleaved samples: IEEE float32, or 16- or 24-bit PCM
// (pcmCode's codes).
export function encodeWav(samples, channels, sampleRate, format = 'float32') {
  const float = format === 'float32';
  const bits = float ? 32 : PCM_BITS[format];
  if (!bits) throw new Error(`no WAV format ${format}`);
  const bytesPerSample = bits / 8;
  const dataBytes = samples.length * bytesPerSample;
  const fmtBytes = 16;
  const factBytes = float ? 12 : 0;  // float WAV carries a fact chunk
  const pad = dataBytes % 2;  // RIFF chunks are of even length
  const total = 12 + 8 + fmtBytes + factBytes + 8 + dataBytes + pad;
  const buffer = new ArrayBuffer(total);
  const v = new DataView(buffer);
  let at = 0;
  const tag = (s) => { for (const ch of s) v.setUint8(at++, ch.charCodeAt(0)); };
  const u32 = (x) => { v.setUint32(at, x, true); at += 4; };
  const u16 = (x) => { v.setUint16(at, x, true); at += 2; };
  tag('RIFF'); u32(total - 8); tag('WAVE');
  tag('fmt '); u32(fmtBytes);
  u16(float ? 3 : 1); u16(channels); u32(sampleRate);
  u32(sampleRate * channels * bytesPerSample); u16(channels * bytesPerSample); u16(bits);
  if (float) {
    tag('fact'); u32(4); u32(samples.length / channels);
  }
  tag('data'); u32(dataBytes);
  if (float) {
    new Float32Array(buffer, at, samples.length).set(samples);  // at is 56; every browser is little-endian
  } else if (bits === 16) {
    for (let i = 0; i < samples.length; ++i, at += 2) v.setInt16(at, pcmCode(samples[i], 16), true);
  } else {
    for (let i = 0; i < samples.length; ++i, at += 3) {
      const code = pcmCode(samples[i], 24);
      v.setUint16(at, code & 0xffff, true);
      v.setInt8(at + 2, code >> 16);
    }
  }
  return new Blob([buffer], { type: 'audio/wav' });
}
