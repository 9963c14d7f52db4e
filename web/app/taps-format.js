// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The taps as text in the formats people paste them into: every value
// written with the fewest digits that read back as the same float32.

export function shortestFloat32(value) {
  if (Object.is(value, -0)) return '-0';
  if (value === 0) return '0';
  for (let digits = 1; digits <= 9; ++digits) {
    const text = value.toPrecision(digits);
    if (Math.fround(Number(text)) === value) return tidy(text);
  }
  return tidy(value.toPrecision(9));
}

// "1.500e-7" → "1.5e-7", "2.50" → "2.5".
function tidy(text) {
  const [mantissa, exponent] = text.split('e');
  let m = mantissa;
  if (m.includes('.')) m = m.replace(/0+$/, '').replace(/\.$/, '');
  return exponent === undefined ? m : `${m}e${exponent}`;
}

// A C float literal: always with a decimal point or an exponent, then f.
function cFloat(value) {
  const text = shortestFloat32(value);
  return /[.e]/.test(text) ? `${text}f` : `${text}.0f`;
}

// Fixed point as CMSIS-DSP's arm_float_to_q15/q31 make it: scaled by 2^15
// or 2^31, rounded half away from zero, saturated.
const rounded = (v, scale) => Math.trunc(v * scale + (v > 0 ? 0.5 : -0.5));
export function quantise(taps, bits) {
  const scale = 2 ** (bits - 1);
  return Array.from(taps, (v) => Math.max(-scale, Math.min(scale - 1, rounded(v, scale))));
}

// How many taps fixed point of `bits` cannot hold (about 1 or more, below
// -1), which quantise() saturates.
export function saturatedCount(taps, bits) {
  const scale = 2 ** (bits - 1);
  let n = 0;
  for (const v of taps) {
    const q = rounded(v, scale);
    if (q > scale - 1 || q < -scale) ++n;
  }
  return n;
}

// numpy's .npy file (format 1.0) of little-endian float32 taps: what
// numpy.load reads back bit for bit.
function npy(taps) {
  let header = `{'descr': '<f4', 'fortran_order': False, 'shape': (${taps.length},), }`;
  const unpadded = 10 + header.length + 1;
  header += ' '.repeat((64 - (unpadded % 64)) % 64) + '\n';
  const bytes = new Uint8Array(10 + header.length + 4 * taps.length);
  bytes.set([0x93, ...Array.from('NUMPY', (c) => c.charCodeAt(0)), 1, 0]);
  bytes.set(Array.from(header, (c) => c.charCodeAt(0)), 10);
  new DataView(bytes.buffer).setUint16(8, header.length, true);
  const view = new DataView(bytes.buffer, 10 + header.length);
  taps.forEach((v, i) => view.setFloat32(4 * i, v, true));
  return bytes;
}

const lines = (values, perLine) => {
  const out = [];
  for (let i = 0; i < values.length; i += perLine) out.push('    ' + values.slice(i, i + perLine).join(', ') + ',');
  return out.join('\n');
};

// A CMSIS-DSP coefficient array: arm_fir_init_* take the taps in
// time-reversed order.
function cmsisArray(taps, description, kind) {
  const reversed = Float32Array.from(taps).reverse();
  const [type, name, values, note] = {
    f32: ['float32_t', 'firCoeffs32', Array.from(reversed, cFloat), ''],
    q15: ['q15_t', 'firCoeffsQ15', quantise(reversed, 16).map((q) => `${q}`), ' arm_fir_init_q15 wants an even count of 4 or more: add a zero if it is odd.'],
    q31: ['q31_t', 'firCoeffsQ31', quantise(reversed, 32).map((q) => (q === -2147483648 ? '(q31_t)0x80000000' : `${q}`)), ''],
  }[kind];
  return `/* ${description} */\n/* Time-reversed, as arm_fir_init_${kind} takes them.${note} */\n#include "arm_math.h"\n\n` +
    `#define NUM_TAPS ${taps.length}\n\nconst ${type} ${name}[NUM_TAPS] = {\n${lines(values, kind === 'f32' ? 4 : 8)}\n};\n`;
}

export const TAP_FORMATS = {
  text: {
    label: 'Text', extension: 'txt', mime: 'text/plain',
    render: (taps) => Array.from(taps, shortestFloat32).join('\n') + '\n',
  },
  csv: {
    label: 'CSV', extension: 'csv', mime: 'text/csv',
    render: (taps) => {
      const centre = (taps.length - 1) / 2;
      const rows = Array.from(taps, (v, i) => `${i},${i - centre},${shortestFloat32(v)}`);
      return ['index,offset,tap', ...rows].join('\n') + '\n';
    },
  },
  json: {
    label: 'JSON', extension: 'json', mime: 'application/json',
    render: (taps, description) =>
      `{\n  "description": ${JSON.stringify(description)},\n  "taps": [${Array.from(taps, shortestFloat32).join(', ')}]\n}\n`,
  },
  c: {
    label: 'C array', extension: 'h', mime: 'text/x-c',
    render: (taps, description) => {
      const lines = [];
      for (let i = 0; i < taps.length; i += 4) {
        lines.push('    ' + Array.from(taps.subarray(i, i + 4), cFloat).join(', ') + ',');
      }
      return `/* ${description} */\nstatic const float quenzel_taps[${taps.length}] = {\n${lines.join('\n')}\n};\n`;
    },
  },
  npy: {
    label: 'numpy .npy (binary)', extension: 'npy', mime: 'application/octet-stream', binary: true,
    render: (taps) => npy(taps),
  },
  q15: {
    label: 'Q15 (one per line)', extension: 'q15.txt', mime: 'text/plain', fixedBits: 16,
    render: (taps) => quantise(taps, 16).join('\n') + '\n',
  },
  q31: {
    label: 'Q31 (one per line)', extension: 'q31.txt', mime: 'text/plain', fixedBits: 32,
    render: (taps) => quantise(taps, 32).join('\n') + '\n',
  },
  'cmsis-f32': {
    label: 'CMSIS-DSP float32_t', extension: 'c', mime: 'text/x-c',
    render: (taps, description) => cmsisArray(taps, description, 'f32'),
  },
  'cmsis-q15': {
    label: 'CMSIS-DSP q15_t', extension: 'c', mime: 'text/x-c', fixedBits: 16,
    render: (taps, description) => cmsisArray(taps, description, 'q15'),
  },
  'cmsis-q31': {
    label: 'CMSIS-DSP q31_t', extension: 'c', mime: 'text/x-c', fixedBits: 32,
    render: (taps, description) => cmsisArray(taps, description, 'q31'),
  },
  numpy: {
    label: 'numpy', extension: 'py', mime: 'text/x-python',
    render: (taps, description) =>
      `# ${description}\nimport numpy as np\nh = np.array([${Array.from(taps, shortestFloat32).join(', ')}], dtype=np.float32)\n`,
  },
};
