// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Uncompressed WAV and AIFF, and FLAC, decoded here to the floats libsndfile
// reads from them (so to the samples `quenzel filter` filters): an integer
// sample x of b bits becomes x / 2^(b-1), exactly; 32-bit integers are
// rounded to float first, as a C cast does; float data is taken as it is,
// doubles rounded to float. Every decoder returns {samples (interleaved),
// channels, sampleRate, bits, encoding}, or null for a file it does not
// know (the browser then decodes it), and throws on a damaged one.

export class SoundFileError extends Error {}

const text = (b, at, n) => String.fromCharCode(...b.subarray(at, at + n));

export function decodePcm(bytes) {
  const b = new Uint8Array(bytes);
  if (b.length >= 12 && (text(b, 0, 4) === 'RIFF' || text(b, 0, 4) === 'RF64') && text(b, 8, 4) === 'WAVE') return decodeWav(b);
  if (b.length >= 12 && text(b, 0, 4) === 'FORM' && (text(b, 8, 4) === 'AIFF' || text(b, 8, 4) === 'AIFC')) return decodeAiff(b);
  const flac = flacStart(b);
  if (flac >= 0) return decodeFlac(b, flac);
  return null;
}

// Integer samples of `width` bytes to floats; `signed` false for 8-bit WAV.
function convertInts(view, at, count, width, little, signed, out) {
  const scale = 2 ** -(8 * width - 1);
  for (let i = 0; i < count; ++i, at += width) {
    let x;
    switch (width) {
      case 1: x = signed ? view.getInt8(at) : view.getUint8(at) - 128; break;
      case 2: x = view.getInt16(at, little); break;
      case 3: {
        const lo = little ? view.getUint8(at) | (view.getUint8(at + 1) << 8) : view.getUint8(at + 2) | (view.getUint8(at + 1) << 8);
        const hi = little ? view.getInt8(at + 2) : view.getInt8(at);
        x = hi * 0x10000 + lo;
        break;
      }
      default: x = Math.fround(view.getInt32(at, little)); break;
    }
    out[i] = x * scale;
  }
}

function convertFloats(view, at, count, width, little, out) {
  for (let i = 0; i < count; ++i, at += width) out[i] = width === 4 ? view.getFloat32(at, little) : view.getFloat64(at, little);
}

function frameData(b, at, size, channels, width) {
  const available = Math.max(0, Math.min(size, b.length - at));
  const frames = Math.floor(available / (channels * width));
  if (frames * channels * width < size && at + size > b.length) {
    throw new SoundFileError(`the file ends ${size - available} bytes into its sound data: it is cut short`);
  }
  return frames;
}

function decodeWav(b) {
  const view = new DataView(b.buffer, b.byteOffset, b.byteLength);
  let format = null;
  let rf64DataSize = null;
  for (let at = 12; at + 8 <= b.length;) {
    const id = text(b, at, 4);
    let size = view.getUint32(at + 4, true);
    if (id === 'ds64' && at + 24 <= b.length) rf64DataSize = view.getUint32(at + 16, true) + view.getUint32(at + 20, true) * 2 ** 32;
    if (id === 'fmt ') {
      if (at + 24 > b.length) throw new SoundFileError('the WAV format chunk is cut short');
      let tag = view.getUint16(at + 8, true);
      const bits = view.getUint16(at + 22, true);
      if (tag === 0xfffe && size >= 40) tag = view.getUint16(at + 32, true);  // the subformat GUID begins with the tag
      format = { tag, channels: view.getUint16(at + 10, true), rate: view.getUint32(at + 12, true), bits,
                 blockAlign: view.getUint16(at + 20, true) };
    }
    if (id === 'data') {
      if (!format) throw new SoundFileError('the WAV file has its data before its format');
      if (size === 0xffffffff && rf64DataSize !== null) size = rf64DataSize;
      return wavSamples(b, view, format, at + 8, size);
    }
    at += 8 + size + (size & 1);
  }
  throw new SoundFileError('the WAV file has no data chunk');
}

function wavSamples(b, view, f, at, size) {
  const integer = f.tag === 1;
  const float = f.tag === 3;
  if (!integer && !float) return null;  // compressed WAV (ADPCM, µ-law …): the browser's
  if (f.channels < 1) throw new SoundFileError('the WAV file states no channels');
  const width = f.blockAlign / f.channels;
  if (!Number.isInteger(width) || (integer && (width < 1 || width > 4)) || (float && width !== 4 && width !== 8)) {
    throw new SoundFileError(`a WAV sample of ${f.bits} bits in ${f.blockAlign / f.channels} bytes is not supported`);
  }
  const frames = frameData(b, at, size, f.channels, width);
  const samples = new Float32Array(frames * f.channels);
  if (integer) convertInts(view, at, samples.length, width, true, width > 1, samples);
  else convertFloats(view, at, samples.length, width, true, samples);
  return { samples, channels: f.channels, sampleRate: f.rate, bits: f.bits, encoding: float ? 'float' : 'pcm' };
}

// An 80-bit IEEE extended float (AIFF's sample rate).
function extended(view, at) {
  const exponent = view.getUint16(at, false) & 0x7fff;
  const high = view.getUint32(at + 2, false);
  const low = view.getUint32(at + 6, false);
  if (exponent === 0 && high === 0 && low === 0) return 0;
  return (high * 2 ** 32 + low) * 2 ** (exponent - 16383 - 63);
}

function decodeAiff(b) {
  const view = new DataView(b.buffer, b.byteOffset, b.byteLength);
  const aifc = text(b, 8, 4) === 'AIFC';
  let comm = null;
  let sound = null;
  for (let at = 12; at + 8 <= b.length;) {
    const id = text(b, at, 4);
    const size = view.getUint32(at + 4, false);
    if (id === 'COMM') {
      if (at + 26 > b.length) throw new SoundFileError('the AIFF COMM chunk is cut short');
      comm = { channels: view.getInt16(at + 8, false), frames: view.getUint32(at + 10, false),
               bits: view.getInt16(at + 14, false), rate: extended(view, at + 16),
               compression: aifc && size >= 22 ? text(b, at + 26, 4) : 'NONE' };
    }
    if (id === 'SSND') sound = { at: at + 16 + view.getUint32(at + 8, false), size: size - 8 };
    at += 8 + size + (size & 1);
  }
  if (!comm || !sound) throw new SoundFileError('the AIFF file lacks its COMM or SSND chunk');
  const kind = { NONE: 'pcm', twos: 'pcm', sowt: 'pcm', fl32: 'float', FL32: 'float', fl64: 'float', FL64: 'float' }[comm.compression];
  if (!kind) return null;  // compressed AIFF-C: the browser's
  const little = comm.compression === 'sowt';
  const width = kind === 'float' ? (comm.compression.toLowerCase() === 'fl64' ? 8 : 4) : Math.ceil(comm.bits / 8);
  if (comm.channels < 1 || (kind === 'pcm' && (width < 1 || width > 4))) {
    throw new SoundFileError(`an AIFF sample of ${comm.bits} bits on ${comm.channels} channels is not supported`);
  }
  const frames = Math.min(comm.frames, frameData(b, sound.at, comm.frames * comm.channels * width, comm.channels, width));
  const samples = new Float32Array(frames * comm.channels);
  if (kind === 'pcm') convertInts(view, sound.at, samples.length, width, little, true, samples);
  else convertFloats(view, sound.at, samples.length, width, false, samples);
  return { samples, channels: comm.channels, sampleRate: comm.rate, bits: kind === 'float' ? 8 * width : comm.bits, encoding: kind };
}

// ---- FLAC

// Where "fLaC" starts, after an ID3v2 tag if there is one; -1 if it does not.
function flacStart(b) {
  let at = 0;
  if (b.length >= 10 && text(b, 0, 3) === 'ID3') {
    at = 10 + ((b[6] & 0x7f) << 21 | (b[7] & 0x7f) << 14 | (b[8] & 0x7f) << 7 | (b[9] & 0x7f));
  }
  return b.length >= at + 4 && text(b, at, 4) === 'fLaC' ? at : -1;
}

class Bits {
  constructor(b, at) {
    this.b = b;
    this.pos = at * 8;  // in bits
    this.end = b.length * 8;
  }

  read(n) {  // n ≤ 32, unsigned
    if (this.pos + n > this.end) throw new SoundFileError('the FLAC stream is cut short');
    let value = 0;
    while (n > 0) {
      const byte = this.b[this.pos >> 3];
      const offset = this.pos & 7;
      const take = Math.min(8 - offset, n);
      value = value * (1 << take) + ((byte >> (8 - offset - take)) & ((1 << take) - 1));
      this.pos += take;
      n -= take;
    }
    return value;
  }

  signed(n) {
    if (n === 0) return 0;
    const v = this.read(n);
    return v >= 2 ** (n - 1) ? v - 2 ** n : v;
  }

  unary() {  // zeros before the next one
    let zeros = 0;
    for (;;) {
      if (this.pos >= this.end) throw new SoundFileError('the FLAC stream is cut short');
      if ((this.pos & 7) === 0 && this.b[this.pos >> 3] === 0) {
        zeros += 8;
        this.pos += 8;
        continue;
      }
      const bit = (this.b[this.pos >> 3] >> (7 - (this.pos & 7))) & 1;
      this.pos += 1;
      if (bit) return zeros;
      zeros += 1;
    }
  }

  align() { this.pos = (this.pos + 7) & ~7; }
  get byte() { return this.pos >> 3; }
}

const CRC16 = (() => {
  const t = new Uint16Array(256);
  for (let i = 0; i < 256; ++i) {
    let c = i << 8;
    for (let k = 0; k < 8; ++k) c = c & 0x8000 ? ((c << 1) ^ 0x8005) & 0xffff : (c << 1) & 0xffff;
    t[i] = c;
  }
  return t;
})();

function crc16(b, from, to) {
  let c = 0;
  for (let i = from; i < to; ++i) c = ((c << 8) & 0xffff) ^ CRC16[(c >> 8) ^ b[i]];
  return c;
}

// A FLAC stream: its STREAMINFO, then frame after frame up to the frame
// count it states (or the end of the file when it states none).
function decodeFlac(b, start) {
  const { info, at } = readStreamInfo(b, start);
  const c = info.channels;
  const chunks = [];
  let frames = 0;
  const r = new Bits(b, at);
  while (r.byte + 2 <= b.length && (info.total === 0 || frames < info.total)) {
    const { planes, blockSize, bits } = readFrame(b, r, info);
    const n = info.total ? Math.min(blockSize, info.total - frames) : blockSize;
    chunks.push(interleave(planes, n, bits));
    frames += n;
  }
  if (info.total && frames < info.total) throw new SoundFileError(`the FLAC stream ends after ${frames} of ${info.total} frames`);
  return { samples: concatenate(chunks, frames * c), channels: c, sampleRate: info.rate, bits: info.bits, encoding: 'flac' };
}

// The metadata blocks after the marker: {info (the STREAMINFO's rate,
// channels, bits and total frames), at: the first frame's byte}.
function readStreamInfo(b, start) {
  let at = start + 4;
  let info = null;
  for (let last = false; !last;) {
    if (at + 4 > b.length) throw new SoundFileError('the FLAC metadata is cut short');
    last = (b[at] & 0x80) !== 0;
    const type = b[at] & 0x7f;
    const size = (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
    if (type === 0) {
      const r = new Bits(b, at + 4 + 10);
      info = { rate: r.read(20), channels: r.read(3) + 1, bits: r.read(5) + 1, total: r.read(36) };
    }
    at += 4 + size;
  }
  if (!info) throw new SoundFileError('the FLAC file has no STREAMINFO');
  return { info, at };
}

// One frame: its header, a subframe per channel, the channels decorrelated,
// and its CRC-16 checked. {planes (one per channel, integers), blockSize, bits}.
function readFrame(b, r, info) {
  const frameStart = r.byte;
  const { blockSize, bits, assignment } = readFrameHeader(r, info, frameStart);
  const planes = [];
  for (let ch = 0; ch < info.channels; ++ch) {
    const side = (assignment === 8 && ch === 1) || (assignment === 9 && ch === 0) || (assignment === 10 && ch === 1);
    planes.push(subframe(r, blockSize, bits + (side ? 1 : 0)));
  }
  decorrelate(planes, assignment, blockSize);
  r.align();
  const crc = crc16(b, frameStart, r.byte);
  if (r.read(16) !== crc) throw new SoundFileError(`a damaged FLAC frame (CRC mismatch at byte ${frameStart})`);
  return { planes, blockSize, bits };
}

// {blockSize, bits, assignment (the channel assignment code)}; a header at
// odds with the stream is an error.
function readFrameHeader(r, info, frameStart) {
  if (r.read(14) !== 0x3ffe) throw new SoundFileError(`no FLAC frame where one should start (byte ${frameStart})`);
  r.read(2);
  const sizeCode = r.read(4);
  const rateCode = r.read(4);
  const assignment = r.read(4);
  const bitsCode = r.read(3);
  r.read(1);
  // The frame or sample number, UTF-8 coded: skip it.
  const first = r.read(8);
  for (let extra = first >= 0xfe ? 6 : first >= 0xfc ? 5 : first >= 0xf8 ? 4 : first >= 0xf0 ? 3 : first >= 0xe0 ? 2 : first >= 0xc0 ? 1 : 0; extra > 0; --extra) r.read(8);
  let blockSize;
  if (sizeCode === 1) blockSize = 192;
  else if (sizeCode >= 2 && sizeCode <= 5) blockSize = 576 << (sizeCode - 2);
  else if (sizeCode === 6) blockSize = r.read(8) + 1;
  else if (sizeCode === 7) blockSize = r.read(16) + 1;
  else if (sizeCode >= 8) blockSize = 256 << (sizeCode - 8);
  else throw new SoundFileError('a FLAC frame with a reserved block size');
  if (rateCode === 12) r.read(8);
  else if (rateCode === 13 || rateCode === 14) r.read(16);
  r.read(8);  // header CRC-8: the frame's CRC-16 below covers it too
  const bits = [info.bits, 8, 12, 0, 16, 20, 24, 32][bitsCode];
  if (!bits) throw new SoundFileError('a FLAC frame with a reserved sample size');
  const channelCount = assignment < 8 ? assignment + 1 : 2;
  if (channelCount !== info.channels) throw new SoundFileError('a FLAC frame with another channel count than the stream');
  return { blockSize, bits, assignment };
}

// Left/side, side/right and mid/side back to left and right, in place.
function decorrelate(planes, assignment, n) {
  if (assignment === 8) for (let i = 0; i < n; ++i) planes[1][i] = planes[0][i] - planes[1][i];
  else if (assignment === 9) for (let i = 0; i < n; ++i) planes[0][i] += planes[1][i];
  else if (assignment === 10) {
    for (let i = 0; i < n; ++i) {
      const side = planes[1][i];
      const mid = planes[0][i] * 2 + (side & 1);
      planes[0][i] = (mid + side) / 2;
      planes[1][i] = (mid - side) / 2;
    }
  }
}

// The first n frames of the planes, interleaved as floats x / 2^(bits-1).
function interleave(planes, n, bits) {
  const c = planes.length;
  const chunk = new Float32Array(n * c);
  const scale = 2 ** -(bits - 1);
  for (let ch = 0; ch < c; ++ch) {
    const plane = planes[ch];
    for (let i = 0; i < n; ++i) chunk[i * c + ch] = plane[i] * scale;
  }
  return chunk;
}

function concatenate(chunks, length) {
  const samples = new Float32Array(length);
  let offset = 0;
  for (const chunk of chunks) {
    samples.set(chunk, offset);
    offset += chunk.length;
  }
  return samples;
}

const FIXED = [[], [1], [2, -1], [3, -3, 1], [4, -6, 4, -1]];

function subframe(r, n, bits) {
  r.read(1);
  const type = r.read(6);
  let wasted = 0;
  if (r.read(1)) wasted = r.unary() + 1;
  const width = bits - wasted;
  const s = new Float64Array(n);
  if (type === 0) {
    s.fill(r.signed(width));
  } else if (type === 1) {
    for (let i = 0; i < n; ++i) s[i] = r.signed(width);
  } else if (type >= 8 && type <= 12) {
    const order = type - 8;
    for (let i = 0; i < order; ++i) s[i] = r.signed(width);
    residual(r, n, order, s);
    predict(s, order, FIXED[order], 0);
  } else if (type >= 32) {
    const order = (type & 31) + 1;
    for (let i = 0; i < order; ++i) s[i] = r.signed(width);
    const precision = r.read(4) + 1;
    if (precision === 16) throw new SoundFileError('a FLAC subframe with an invalid coefficient precision');
    const shift = r.signed(5);
    const coefficients = [];
    for (let i = 0; i < order; ++i) coefficients.push(r.signed(precision));
    residual(r, n, order, s);
    predict(s, order, coefficients, shift);
  } else {
    throw new SoundFileError('a FLAC subframe of a reserved type');
  }
  if (wasted) for (let i = 0; i < n; ++i) s[i] *= 2 ** wasted;
  return s;
}

// Residuals into s[order …]; the predictor adds to them in place.
function residual(r, n, order, s) {
  const method = r.read(2);
  if (method > 1) throw new SoundFileError('a FLAC residual of a reserved coding');
  const parameterBits = method === 0 ? 4 : 5;
  const escape = method === 0 ? 15 : 31;
  const partitions = 2 ** r.read(4);
  let i = order;
  for (let p = 0; p < partitions; ++p) {
    const count = (n / partitions) - (p === 0 ? order : 0);
    const k = r.read(parameterBits);
    if (k === escape) {
      const width = r.read(5);
      for (let j = 0; j < count; ++j) s[i++] = r.signed(width);
    } else {
      for (let j = 0; j < count; ++j) {
        const u = r.unary() * 2 ** k + r.read(k);
        s[i++] = u % 2 ? -(u + 1) / 2 : u / 2;
      }
    }
  }
}

function predict(s, order, coefficients, shift) {
  const scale = 2 ** shift;
  for (let i = order; i < s.length; ++i) {
    let sum = 0;
    for (let j = 0; j < order; ++j) sum += coefficients[j] * s[i - j - 1];
    s[i] += Math.floor(sum / scale);
  }
}
