// Sound files in and out: decoding is the browser's; the sample rate is read
// from the file's header first so that the browser decodes at the file's own
// rate and does not resample. Output is WAV, float32 or 16-bit PCM.

// The sample rate a header states, or 0 where this container is not known.
export function headerSampleRate(bytes) {
  const b = new Uint8Array(bytes);
  const view = new DataView(b.buffer, b.byteOffset, b.byteLength);
  const text = (at, n) => String.fromCharCode(...b.subarray(at, at + n));
  if (b.length >= 12 && (text(0, 4) === 'RIFF' || text(0, 4) === 'RF64') && text(8, 4) === 'WAVE') {
    for (let at = 12; at + 8 <= b.length;) {
      const size = view.getUint32(at + 4, true);
      if (text(at, 4) === 'fmt ' && at + 16 <= b.length) return view.getUint32(at + 12, true);
      at += 8 + size + (size & 1);
    }
    return 0;
  }
  if (b.length >= 12 && text(0, 4) === 'FORM' && (text(8, 4) === 'AIFF' || text(8, 4) === 'AIFC')) {
    for (let at = 12; at + 8 <= b.length;) {
      const size = view.getUint32(at + 4, false);
      if (text(at, 4) === 'COMM' && at + 26 <= b.length) return extendedToNumber(view, at + 16);
      at += 8 + size + (size & 1);
    }
    return 0;
  }
  if (b.length >= 21 && text(0, 4) === 'fLaC') {
    // STREAMINFO: the rate is 20 bits after the block and frame sizes.
    return (b[18] << 12) | (b[19] << 4) | (b[20] >> 4);
  }
  if (b.length >= 40 && text(0, 4) === 'OggS') {
    const head = text(28, 8);
    if (head.startsWith('\x01vorbis')) return view.getUint32(40, true);
    if (head === 'OpusHead') return 48000;  // Opus always decodes at 48 kHz
  }
  return 0;
}

// An 80-bit IEEE extended float (AIFF's sample rate).
function extendedToNumber(view, at) {
  const exponent = view.getUint16(at, false) & 0x7fff;
  const high = view.getUint32(at + 2, false);
  const low = view.getUint32(at + 6, false);
  if (exponent === 0 && high === 0 && low === 0) return 0;
  return (high * 2 ** 32 + low) * 2 ** (exponent - 16383 - 63);
}

// Decodes with the browser: {samples (interleaved), channels, sampleRate,
// resampled}. `resampled` is true when the header gave no rate and the
// browser's decoder chose one.
export async function decodeSoundFile(bytes) {
  const stated = headerSampleRate(bytes);
  const rate = stated >= 3000 && stated <= 768000 ? stated : 48000;
  const context = new OfflineAudioContext(1, 1, rate);
  const buffer = await context.decodeAudioData(bytes.slice(0));
  const channels = buffer.numberOfChannels;
  const frames = buffer.length;
  const samples = new Float32Array(frames * channels);
  for (let c = 0; c < channels; ++c) {
    const plane = buffer.getChannelData(c);
    for (let i = 0; i < frames; ++i) samples[i * channels + c] = plane[i];
  }
  return { samples, channels, sampleRate: buffer.sampleRate, resampled: stated !== buffer.sampleRate };
}

// A WAV file of interleaved samples: IEEE float32 or 16-bit PCM, each value
// scaled by 32768, rounded to nearest and clipped to the 16-bit range.
export function encodeWav(samples, channels, sampleRate, format = 'float32') {
  const float = format === 'float32';
  const bytesPerSample = float ? 4 : 2;
  const dataBytes = samples.length * bytesPerSample;
  const fmtBytes = 16;
  const factBytes = float ? 12 : 0;  // float WAV carries a fact chunk
  const total = 12 + 8 + fmtBytes + factBytes + 8 + dataBytes;
  const buffer = new ArrayBuffer(total);
  const v = new DataView(buffer);
  let at = 0;
  const tag = (s) => { for (const ch of s) v.setUint8(at++, ch.charCodeAt(0)); };
  const u32 = (x) => { v.setUint32(at, x, true); at += 4; };
  const u16 = (x) => { v.setUint16(at, x, true); at += 2; };
  tag('RIFF'); u32(total - 8); tag('WAVE');
  tag('fmt '); u32(fmtBytes);
  u16(float ? 3 : 1); u16(channels); u32(sampleRate);
  u32(sampleRate * channels * bytesPerSample); u16(channels * bytesPerSample); u16(8 * bytesPerSample);
  if (float) {
    tag('fact'); u32(4); u32(samples.length / channels);
  }
  tag('data'); u32(dataBytes);
  if (float) {
    new Float32Array(buffer, at, samples.length).set(samples);  // at is 56; every browser is little-endian
  } else {
    for (let i = 0; i < samples.length; ++i, at += 2) {
      const s = Math.round(samples[i] * 32768);
      v.setInt16(at, s > 32767 ? 32767 : s < -32768 ? -32768 : s, true);
    }
  }
  return new Blob([buffer], { type: 'audio/wav' });
}
